// Runs under a virtual display (see CMakeLists.txt): an ad's page in a real window, read back as
// screenshots (kept in the build folder for a person to look at: ad_page_video.png and
// ad_page_interstitial.png).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "render/GLRenderer.h"
#include "render/Window.h"
#include "support/WindowShot.h"
#include "runtime/StandardServices.h"
#include "sdk/ads/AdService.h"

using namespace eng;
using namespace eng::sdk;

namespace {

TEST(AdPageWindow, APageCoversTheWindowWithItsAdAndItsCloseButton) {
  Window window;  // outlives the engine: the renderer frees GL objects in its context
  if (std::string why; !OpenTestWindow(window, "ad page window test", 1280, 720, &why)) GTEST_SKIP() << why;

  Log::SetQuiet(true);
  Engine engine;
  StandardServiceOptions so;
  so.window = &window;
  StandardServices s = AddStandardServices(engine, std::move(so));
  ASSERT_TRUE(s.gl->ok());
  s.ads->UseSettings(ParseAdNetworkSettings(R"({"AdMob": {"loadSeconds": 0, "videoSeconds": 5}})", {}, "test"));
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  };

  for (AdFormat format : {AdFormat::Video, AdFormat::Page}) {
    const bool video = format == AdFormat::Video;
    AdId id = s.ads->Create("AdMob", format, video ? "sniper-admob-rewarded" : "sniper-admob-interstitial");
    s.ads->Load(id);
    step(2);
    ASSERT_TRUE(s.ads->Show(id));
    step(video ? 120 : 2);  // the video 2 s in
    const Picture shot = Shot(*s.gl, video ? "ad_page_video.png" : "ad_page_interstitial.png");
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    const AdPageLayout l = LayOutAdPage(*s.ads->page(), 1280, 720);
    // The network's colour all round, the light ad panel in the middle, the darker close button.
    const auto corner = shot.At(4, 4);
    EXPECT_EQ(shot.At(1275, 715), corner);
    EXPECT_GT(shot.Brightness(int(l.body.x + 8), int(l.body.y + 8)), 600);
    EXPECT_LT(shot.Brightness(int(l.close.x + 4), int(l.close.y + 4)), corner[0] + corner[1] + corner[2]);
    // Some of the network's name is drawn in white above the panel.
    int white = 0;
    for (int x = 400; x < 880; ++x)
      for (int y = 80; y < 150; ++y) white += shot.Brightness(x, y) > 700;
    EXPECT_GT(white, 200);
    s.ads->Press(video ? AdPageAction::Skip : AdPageAction::Close);
    step(2);
    EXPECT_EQ(s.ads->page(), nullptr);
  }
  Log::SetQuiet(false);
}

}  // namespace
