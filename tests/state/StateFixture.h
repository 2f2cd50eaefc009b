#pragma once
// A fresh world for each test: a new engine, an empty in-memory preferences store, every game
// static back at its start value, and the device facts restored afterwards.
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
    eng::SystemInfo::SetPlatform(platform_);
    eng::SystemInfo::SetGraphicsMemorySize(memory_);
    eng::QualitySettings::SetQualityLevel(quality_);
    eng::RenderQuality::Reset();
    ResetStatics();
    eng::Preferences::Close();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }

  eng::Engine engine;

 private:
  eng::RuntimePlatform platform_ = eng::SystemInfo::platform();
  int memory_ = eng::SystemInfo::graphicsMemorySize();
  int quality_ = eng::QualitySettings::GetQualityLevel();
};
