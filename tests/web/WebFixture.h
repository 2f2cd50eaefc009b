#pragma once
// An engine and a loopback server per test; frames run until a transfer is done, within a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "TestServer.h"
#include "core/Engine.h"
#include "web/Transfer.h"

namespace webtest {

class WebTest : public ::testing::Test {
 protected:
  WebTest() {
    // A proxy from the environment must not stand between the tests and their loopback server.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(v);
    engine.emplace();
  }

  // Runs frames until every transfer is done; false when `bound` seconds of wall time pass first.
  bool RunUntilDone(const std::vector<std::shared_ptr<eng::web::Transfer>>& transfers, double bound = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
    auto allDone = [&] {
      for (auto& t : transfers)
        if (!t->isDone()) return false;
      return true;
    };
    while (!allDone()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Step(1.0 / 60);
      if (!allDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool RunUntilDone(const std::shared_ptr<eng::web::Transfer>& t, double bound = 10) {
    return RunUntilDone(std::vector{t}, bound);
  }

  TestServer server;                  // outlives the engine, whose workers stop first
  std::optional<eng::Engine> engine;
};

// Options with short limits, so that a stall shows in a fraction of a second.
inline eng::web::FetchOptions Quick(double stall = 0.3, double whole = 0, size_t cap = eng::web::kTextByteCap) {
  eng::web::FetchOptions o;
  o.stallSeconds = stall;
  o.maxSeconds = whole;
  o.maxBytes = cap;
  return o;
}

}  // namespace webtest
