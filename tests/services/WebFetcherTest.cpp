// The remote-configuration reader over a real HTTP server on the loopback interface, through the
// web module: the bundled host served by the test server, and requests that fail.
#include "services/WebFetcher.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "prefs/Preferences.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "web/TestServer.h"

namespace fs = std::filesystem;

namespace {

// Gives AdManager a networks object to call while doing nothing, so no ad activity mixes with the
// requests under test.
struct QuietNetworks : AdNetworks {
  void InitAdTypes() override {}
  void SetEngineAdsFallbacks(bool, bool) override {}
  void RearmInterstitialFallback() override {}
  void RequestInterstitial(int) override {}
  void ShowInterstitial(int) override {}
  void RequestRewardedVideo(int) override {}
  void ShowRewardedVideo(int) override {}
};

class WebFetcherTest : public ::testing::Test {
 protected:
  WebFetcherTest() {
    // Proxy settings from the environment could divert requests meant for the loopback server.
    // This changes the whole test process.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    // The server works on a copy, so a test may delete files from it without touching the bundled
    // data.
    fs::copy(fs::path(SNIPER_DATA_DIR) / "remote", server.folder(), fs::copy_options::recursive);
    engine.emplace();
  }
  ~WebFetcherTest() override {
    // The engine goes first, while the preferences are still open and the server and networks
    // members still exist.
    engine.reset();
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }
  void Create(const std::string& hostUrl) {
    // Holds both objects back until the batch ends with this function, so neither starts before
    // its host, networks and fetcher are set.
    eng::Engine::Batch batch(*engine);
    ads = engine->CreateObject("AdManager")->AddComponent<AdManager>();
    ads->ConfigHostUrl = hostUrl;
    ads->networks = &networks;
    ads->links.internetReachable = [] { return true; };
    xml = engine->CreateObject("XMLLoadHandler")->AddComponent<XMLLoadHandler>();
    xml->fetcher = std::make_shared<WebFetcher>();
  }
  // Frames until `done` holds, for at most 10 s of wall time.
  template <class F>
  bool FramesUntil(F done) {
    // Real requests take real time, so the limit is wall clock and not a frame count. The short
    // sleep leaves the processor to the server between frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine->Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  webtest::TestServer server;
  std::optional<eng::Engine> engine;
  QuietNetworks networks;
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
};

TEST_F(WebFetcherTest, TheBundledHostReadsTheSameOverHttp) {
  Create(server.Url("/files"));
  ASSERT_TRUE(FramesUntil([&] { return xml->commonStatus == "read" && xml->feedStatus == "read"; }))
      << xml->commonStatus << " / " << xml->feedStatus;
  EXPECT_TRUE(xml->IsXmlDataLoaded);
  ASSERT_FALSE(ads->MenuAdTextures.empty());
  // Pictures are requested after the feed has been read, so they need a wait of their own.
  ASSERT_TRUE(FramesUntil([&] { return ads->MenuAdTextures[0] != nullptr; })) << "the first menu-ad picture";
  EXPECT_GT(ads->MenuAdTextures[0]->width(), 0);
}

TEST_F(WebFetcherTest, AFailedRequestLeavesTheBuiltInValues) {
  fs::remove(server.folder() / "ads2018" / "allcomman.xml");  // the host answers 404
  Create(server.Url("/files"));
  // Waits for any final state, so a wrong outcome fails at the next line at once and not after ten
  // seconds.
  ASSERT_TRUE(FramesUntil([&] { return xml->commonStatus != "fetching" && xml->commonStatus != "not fetched"; }));
  EXPECT_EQ(xml->commonStatus, "request failed");
  EXPECT_FALSE(xml->IsXmlDataLoaded);
}

}  // namespace
