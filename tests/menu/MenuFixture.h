#pragma once
// A fresh world for each menu test: the standard services, an in-memory preferences store, every
// game static at its start value, and a fixed frame step. `Seconds` runs frames for that much
// game time; `Build` runs a builder inside a batch, as a scene load does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "ui/UISystem.h"

class MenuFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  MenuFixture() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    services = eng::AddStandardServices(engine);
    services.ui->SetScreenSize({1280.f, 720.f});
  }
  ~MenuFixture() override {
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  void Seconds(double s) { Frames(int(std::lround(s / kDt))); }
  void Build(const std::function<void()>& builder) {
    eng::Engine::Batch batch(engine);
    builder();
  }

  eng::Engine engine;
  eng::StandardServices services;
};
