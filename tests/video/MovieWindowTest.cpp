// Runs under a virtual display (see CMakeLists.txt): the splash movie in a real window, read back
// as a screenshot half-way through, and the window's hold on the screen saver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/Engine.h"
#include "render/GLRenderer.h"
#include "render/Window.h"
#include "support/WindowShot.h"
#include "runtime/StandardServices.h"
#include "video/MoviePlayer.h"

using namespace eng;

namespace {

TEST(MovieWindow, SplashMovieFillsTheWindowBetweenBlackBarsAndEnds) {
  Window window;  // outlives the engine: the renderer frees GL objects in its context
  // 5:3, so the 16:9 movie has bars above and below
  if (std::string why; !OpenTestWindow(window, "movie window test", 1000, 600, &why)) GTEST_SKIP() << why;

  Engine engine;
  StandardServiceOptions so;
  so.window = &window;
  StandardServices s = AddStandardServices(engine, std::move(so));
  ASSERT_TRUE(s.gl->ok());
  ASSERT_EQ(s.movie->mode(), MoviePlayer::Mode::Pictures);
  auto task = MoviePlayer::Play("SplashVideo.mp4");
  ASSERT_FALSE(task->isDone()) << task->problem();
  for (int i = 0; i < 91; ++i) engine.Step(1.0 / 60);  // 1.5 s in
  EXPECT_NEAR(s.movie->shownPictureTime(), 1.5, 1e-6);

  // Kept in the build folder for a person to look at: build/release/movie_window.png.
  const Picture mid = Shot(*s.gl, "movie_window.png");
  ASSERT_EQ(mid.width, 1000);
  ASSERT_EQ(mid.height, 600);
  // The bars: 18.75 rows above and below.
  EXPECT_EQ(mid.BrightestIn(0, 0, 1000, 18), 0);
  EXPECT_EQ(mid.BrightestIn(0, 582, 1000, 600), 0);
  // The movie's dark background just inside its edges, its red dot at the centre, its white title.
  const auto background = mid.At(10, 30);
  EXPECT_NEAR(background[0], 14, 6);
  EXPECT_NEAR(background[2], 22, 6);
  const auto dot = mid.At(500, 300);
  EXPECT_GT(dot[0], 150);
  EXPECT_LT(dot[1], 80);
  EXPECT_GT(mid.BrightestIn(270, 80, 730, 160), 220);

  for (int i = 0; i < 90 && !task->isDone(); ++i) engine.Step(1.0 / 60);
  EXPECT_TRUE(task->isDone());
  EXPECT_TRUE(task->problem().empty()) << task->problem();
  engine.Step(1.0 / 60);
  const Picture after = Shot(*s.gl, "movie_window_after.png");
  ASSERT_EQ(after.width, 1000);
  EXPECT_LT(after.At(500, 300)[0], 100) << "the movie is gone from the screen";
}

TEST(MovieWindow, TheWindowHoldsTheScreenSaverOff) {
  Window window;
  std::string error;
  if (!window.Open({}, &error)) GTEST_SKIP() << error;
  EXPECT_FALSE(window.screenSaverAllowed());
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  window.AllowScreenSaver(true);
  EXPECT_TRUE(window.screenSaverAllowed());
  window.AllowScreenSaver(false);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

}  // namespace
