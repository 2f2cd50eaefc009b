// Runs under a virtual display (see tests/render): the bundled exit page shown by the web-view
// plug-in in a real window, read back as a screenshot: its dark page fills the window, its
// pictures are drawn, its two buttons are where its links are, and a toast shows over it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bridge/NativeBridge.h"
#include "core/Engine.h"
#include "input/Input.h"
#include "render/GLRenderer.h"
#include "render/Window.h"
#include "runtime/StandardServices.h"
#include "support/WindowShot.h"
#include "web/Links.h"
#include "web/Transfer.h"
#include "webview/WebViewPlugin.h"

using namespace eng;

namespace {

TEST(WebViewWindow, TheExitPageAndItsButtonsAreDrawnOverTheGame) {
  Window window;  // outlives the engine: the renderer frees GL objects in its context
  if (std::string why; !OpenTestWindow(window, "web view window test", 1280, 720, &why)) GTEST_SKIP() << why;

  Engine engine;
  StandardServiceOptions so;
  so.window = &window;
  StandardServices s = AddStandardServices(engine, std::move(so));
  ASSERT_TRUE(s.gl->ok());
  web::Links::SetOpener({});
  webview::WebViewPluginSettings settings;
  settings.className = "test.WebViewPlugin";
  settings.callbackObject = "WebViewController";
  webview::InstallWebViewPlugin(settings);
  const std::string page = "file://" + (std::filesystem::path(SNIPER_DATA_DIR) / "remote/ads2018/pages/exit.html").string();
  bridge::NativeBridge::Get().CallStatic(settings.className, "showExitView", {page, std::string("com.example")});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((webview::Status().state == "loading" || web::RunningTransferCount() > 0) &&
         std::chrono::steady_clock::now() < until) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(webview::Status().state, "shown") << webview::Status().error;
  bridge::NativeBridge::Get().CallStatic(settings.className, "ShowToastMessage", {std::string("Video not ready to display")});
  engine.Step(1.0 / 60);

  // Kept in the build folder for a person to look at: build/release/webview_exit_page.png.
  const Picture shot = Shot(*s.gl, "webview_exit_page.png");
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);
  // The page's background (#141c24) in the corners: the page covers the whole window.
  for (auto [x, y] : {std::pair{4, 4}, {1275, 4}, {4, 600}, {1275, 600}}) {
    const auto c = shot.At(x, y);
    EXPECT_NEAR(c[0], 0x14, 4) << x << "," << y;
    EXPECT_NEAR(c[2], 0x24, 4) << x << "," << y;
  }
  // Each button: its fill at its centre, its white caption inside it.
  int buttons = 0;
  for (const webview::LinkBox& b : webview::LinkBoxes()) {
    const int cx = static_cast<int>(b.x + b.w / 2), cy = static_cast<int>(b.y + 4);
    if (b.href == "zarvo://exit") {
      const auto c = shot.At(cx, cy);
      EXPECT_NEAR(c[0], 0xd6, 6);
      EXPECT_NEAR(c[1], 0x3c, 6);
      EXPECT_NEAR(c[2], 0x28, 6);
      ++buttons;
    } else if (b.href == "zarvo://close") {
      const auto c = shot.At(cx, cy);
      EXPECT_NEAR(c[0], 0x2c, 6);
      EXPECT_NEAR(c[1], 0x3e, 6);
      EXPECT_NEAR(c[2], 0x50, 6);
      ++buttons;
    } else {
      continue;
    }
    EXPECT_GT(shot.BrightestIn(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.x + b.w),
                               static_cast<int>(b.y + b.h)),
              240)
        << b.href << ": its caption";
  }
  EXPECT_EQ(buttons, 2);
  // A promoted game's picture: the first tile (a desert-coloured emblem) is not the background.
  const webview::LinkBox first = webview::LinkBoxes().front();
  const auto tile = shot.At(static_cast<int>(first.x + 14), static_cast<int>(first.y + 14));
  EXPECT_GT(tile[0], 120) << "the tile's picture is drawn";
  // The toast: a dark box near the bottom with white text, over the page.
  EXPECT_GT(shot.BrightestIn(400, 560, 880, 680), 240);

  // The more-games page, longer than the window: dragged to its end, its last link is on screen.
  const std::string more =
      "file://" + (std::filesystem::path(SNIPER_DATA_DIR) / "remote/ads2018/pages/moregames.html").string();
  bridge::NativeBridge::Get().CallStatic(settings.className, "showMoreGamesView", {more, std::string("com.example")});
  while ((webview::Status().state == "loading" || web::RunningTransferCount() > 0) &&
         std::chrono::steady_clock::now() < until) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(webview::Status().state, "shown") << webview::Status().error;
  webview::ScrollBy(100000);
  for (int i = 0; i < 130; ++i) engine.Step(1.0 / 60);  // the toast has gone
  const Picture end = Shot(*s.gl, "webview_more_games_end.png");
  const webview::LinkBox back = webview::LinkBoxes().back();
  EXPECT_EQ(back.href, "zarvo://close");
  EXPECT_GT(back.y, 0);
  EXPECT_LT(back.y + back.h, 720);
  const auto c = end.At(static_cast<int>(back.x + back.w / 2), static_cast<int>(back.y + 4));
  EXPECT_NEAR(c[2], 0x50, 6) << "the \"Back to the game\" button";
}

}  // namespace
