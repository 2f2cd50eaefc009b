#pragma once
// A fresh world for each test: a new engine (with its own device facts), an empty in-memory
// preferences store, and every game static back at its start value.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/SystemInfo.h"
#include "prefs/Preferences.h"
#include "render/RenderQuality.h"
#include "state/GameStatics.h"

class StateFixture : public ::testing::Test {
 protected:
  StateFixture() {
    eng::Preferences::OpenInMemory();
    ResetStatics();
  }
  ~StateFixture() override {
    ResetStatics();
    eng::Preferences::Close();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }

  eng::Engine engine;
};
