#pragma once
// A fresh engine with the standard services (the ad service among them), the networks' settings
// given as the file's text, and a fixed frame step. `Reports` collects what an ad tells its
// listener, with whether it came on a thread other than the test's.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "runtime/StandardServices.h"
#include "sdk/ads/AdService.h"

class AdFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  AdFixture() {
    eng::Log::SetQuiet(true);
    services = eng::AddStandardServices(engine);
    ads = services.ads;
  }
  ~AdFixture() override { eng::Log::SetQuiet(false); }

  // Settings as the file would give them, over the built-in values.
  void Use(const std::string& json) { ads->UseSettings(eng::sdk::ParseAdNetworkSettings(json, {}, "test")); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }

  eng::Engine engine;
  eng::StandardServices services;
  eng::sdk::AdService* ads = nullptr;
};

// What an ad reported, in order; thread-safe, since reports come on the ad service's worker.
struct Reports {
  std::mutex mutex;
  std::vector<std::string> events;
  bool offMainThread = true;
  std::thread::id main = std::this_thread::get_id();

  void Add(const std::string& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
    if (std::this_thread::get_id() == main) offMainThread = false;
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  eng::sdk::AdListener Listener() {
    eng::sdk::AdListener l;
    l.loaded = [this] { Add("loaded"); };
    l.loadFailed = [this](const std::string& e) { Add("loadFailed " + e); };
    l.opened = [this] { Add("opened"); };
    l.showFailed = [this](const std::string& e) { Add("showFailed " + e); };
    l.tapped = [this] { Add("tapped"); };
    l.ended = [this] { Add("ended"); };
    l.checked = [this](bool valid) { Add(valid ? "checked valid" : "checked not valid"); };
    l.closed = [this](bool watched) { Add(watched ? "closed watched" : "closed not watched"); };
    return l;
  }
};
