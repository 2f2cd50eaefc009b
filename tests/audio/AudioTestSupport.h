#pragma once
// A fresh engine with the standard services (audio on the null backend), and helpers to run frames and make sources.
#include <gtest/gtest.h>

#include <string>

#include "audio/AudioClip.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/SystemInfo.h"
#include "runtime/StandardServices.h"

namespace audio_test {

constexpr double kDt = 1.0 / 60;

class AudioFixture : public ::testing::Test {
 protected:
  AudioFixture() { audio = eng::AddStandardServices(engine).audio; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }

  // A source on a new object, with playWhenCreated off so tests start it themselves.
  eng::AudioSource* Source(const std::string& objectName, eng::AudioClipPtr clip = nullptr) {
    auto* go = engine.CreateObject(objectName);
    auto* s = go->AddComponent<eng::AudioSource>();
    s->SetPlayWhenCreated(false);
    s->SetClip(std::move(clip));
    return s;
  }

  eng::Engine engine;
  eng::AudioSystem* audio = nullptr;
};

}  // namespace audio_test
