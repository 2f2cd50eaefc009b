#include <cmath>
#include <limits>

#include "RenderFixture.h"
#include "core/ScriptCommands.h"
#include "render/FrameFigureDisplay.h"
#include "render/FrameFigures.h"
#include "render/RenderCommands.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

TEST(FrameTimes, FiguresOverTheFramesKept) {
  FrameTimes t(4);
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.last(), 0.0);
  EXPECT_EQ(t.mean(), 0.0);
  EXPECT_EQ(t.percentile99(), 0.0);
  t.Add(0.010);
  t.Add(-1.0);  // not a time
  t.Add(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(t.count(), 1u);
  EXPECT_EQ(t.last(), 0.010);
  EXPECT_EQ(t.percentile99(), 0.010);
  for (double s : {0.020, 0.030, 0.040, 0.050}) t.Add(s);
  // The oldest is gone: 20, 30, 40, 50 ms are kept.
  EXPECT_EQ(t.count(), 4u);
  EXPECT_EQ(t.last(), 0.050);
  EXPECT_DOUBLE_EQ(t.mean(), 0.035);
  EXPECT_EQ(t.percentile99(), 0.050);
  EXPECT_EQ(t.Percentile(0.5), 0.030);
  EXPECT_EQ(t.Percentile(0.0), 0.020);
  t.Clear();
  EXPECT_EQ(t.count(), 0u);
  EXPECT_EQ(t.last(), 0.0);
}

TEST(FrameTimes, TheNinetyNinthPercentileIsOneSlowFrameInAHundred) {
  FrameTimes t(200);
  for (int i = 0; i < 197; ++i) t.Add(0.016);
  for (double slow : {0.200, 0.100, 0.150}) t.Add(slow);
  // Three slow frames in 200: the 198th is the quickest of them.
  EXPECT_EQ(t.percentile99(), 0.100);
  FrameTimes u(100);
  for (int i = 0; i < 99; ++i) u.Add(0.016);
  u.Add(0.100);
  EXPECT_EQ(u.percentile99(), 0.016);
}

RenderScaleKeeper::Settings Keep(float lowest, float highest = 1.f) {
  RenderScaleKeeper::Settings s;
  s.goalSeconds = 1.0 / 60;
  s.lowest = lowest;
  s.highest = highest;
  s.window = 10;
  return s;
}

// Feeds `n` frames of `seconds` each; the scale after them.
float Feed(RenderScaleKeeper& k, double seconds, int n) {
  float s = k.scale();
  for (int i = 0; i < n; ++i) s = k.Add(seconds);
  return s;
}

TEST(RenderScaleKeeper, LowersTheScaleByThePixelsTooManyAndNoFurtherThanTheLowest) {
  struct Case {
    const char* what;
    double ms;     // every frame's cost at the start scale
    float start;
    float after;   // the scale after one window
  };
  const Case cases[] = {
      {"within the goal: kept", 15.0, 1.f, 1.f},
      {"a little over: by the pixel count towards 85 % of the goal", 16.5, 1.f, 0.90f},
      {"at 37 fps", 27.0, 1.f, 0.70f},
      
      {"far over: the lowest", 80.0, 1.f, 0.6f},
      {"already at the lowest: kept", 40.0, 0.6f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderScaleKeeper k(Keep(0.6f), c.start);
    EXPECT_EQ(Feed(k, c.ms / 1000, 9), c.start) << "no change before a whole window";
    EXPECT_NEAR(k.Add(c.ms / 1000), c.after, 1e-5);
  }
}

TEST(RenderScaleKeeper, RaisesTheScaleOnlyWhenTheLargerPictureStillFits) {
  RenderScaleKeeper k(Keep(0.5f), 0.5f);
  // 12 ms at 0.5 would be 14.5 ms at 0.55: over 85 % of the goal, so it stays.
  EXPECT_NEAR(Feed(k, 0.012, 10), 0.5f, 1e-5);
  // 8 ms leaves room: one step a window, up to the highest.
  EXPECT_NEAR(Feed(k, 0.008, 10), 0.55f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.001, 200), 1.f, 1e-5);
}

TEST(RenderScaleKeeper, TriesAStepUpAfterRoomToSpareAndWaitsLongerWhenItMustBeTakenBack) {
  // 13 ms at 0.6 is under the aim (14.2 ms), but 0.65 would be 15.3 ms by the pixel count.
  RenderScaleKeeper k(Keep(0.5f), 0.6f);
  const int wait = RenderScaleKeeper::kProbeWait;
  EXPECT_NEAR(Feed(k, 0.013, 10 * (wait - 1)), 0.6f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.013, 10), 0.65f, 1e-5) << "the try";
  // The try is over the goal: back down, and the next try waits twice as long.
  EXPECT_NEAR(Feed(k, 0.017, 10), 0.6f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.013, 10 * (2 * wait - 1)), 0.6f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.013, 10), 0.65f, 1e-5);
  // This time it holds (the cost follows the pixels less than their count), which is room too:
  // the wait is short again.
  EXPECT_NEAR(Feed(k, 0.013, 10), 0.65f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.013, 10 * (wait - 2)), 0.65f, 1e-5);
  EXPECT_NEAR(Feed(k, 0.013, 10), 0.7f, 1e-5);
  // Frames near the goal (under 95 %, over 85 %) are no room: no try.
  RenderScaleKeeper n(Keep(0.5f), 0.6f);
  EXPECT_NEAR(Feed(n, 0.015, 10 * 4 * wait), 0.6f, 1e-5);
}

TEST(RenderScaleKeeper, StallsAndSlowFewDoNotMoveIt) {
  RenderScaleKeeper k(Keep(0.5f), 1.f);
  // A load of a second in the middle of quick frames is left out.
  Feed(k, 0.010, 5);
  k.Add(1.0);
  EXPECT_NEAR(Feed(k, 0.010, 5), 1.f, 1e-5);
  // Four slow frames in ten: the median is still a quick one.
  Feed(k, 0.050, 4);
  EXPECT_NEAR(Feed(k, 0.010, 6), 1.f, 1e-5);
}

TEST(RenderScaleKeeper, BadSettingsAreMadeSafe) {
  RenderScaleKeeper::Settings s;
  s.lowest = 2.f;  // above the highest: the scale is fixed
  s.highest = 0.8f;
  s.step = 0.f;
  s.window = 0;
  s.goalSeconds = -1;
  RenderScaleKeeper k(s, 0.93f);
  EXPECT_NEAR(k.scale(), 0.8f, 1e-5);
  EXPECT_NEAR(k.Add(1.0 / 20), 0.8f, 1e-5);
  RenderScaleKeeper n(Keep(0.5f), std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(n.scale(), 1.f);
  RenderScaleKeeper snapped(Keep(0.5f), 0.87f);
  EXPECT_NEAR(snapped.scale(), 0.85f, 1e-5);
}

TEST(FrameFigureDisplay, TextOfTheFigures) {
  FrameTimes t;
  EXPECT_EQ(FrameFigureDisplay::Text(t), "- FPS");
  for (int i = 0; i < 99; ++i) t.Add(0.016);
  t.Add(0.025);
  EXPECT_EQ(FrameFigureDisplay::Text(t), "62 FPS 16.1 MS P99 16.0");
}

class FrameFiguresTest : public RenderFixture {};

TEST_F(FrameFiguresTest, TheDumpShowsTheFrameTimesHeadlessAsTheFixedStep) {
  RegisterRenderCommands();
  Frames(5);
  nlohmann::json j = StateDump::Build()["render"];
  // Four intervals between five frames, each the fixed step.
  EXPECT_EQ(j["frameMs"]["frames"], 4);
  EXPECT_EQ(j["frameMs"]["last"], 16.67);
  EXPECT_EQ(j["frameMs"]["mean"], 16.67);
  EXPECT_EQ(j["frameMs"]["p99"], 16.67);
  EXPECT_EQ(j["workMs"]["frames"], 0) << "measured by the window's renderer only";
  EXPECT_EQ(j["renderScale"], 1.f);
  EXPECT_EQ(j["quality"]["renderScale"], 1.f);
  EXPECT_EQ(j["quality"]["frameRateGoal"], 60);
  // A suspended renderer draws nothing, and the time away is no frame's.
  renderer->SetSuspended(true);
  Frames(3);
  renderer->SetSuspended(false);
  Frames(2);
  j = StateDump::Build()["render"];
  EXPECT_EQ(j["frameMs"]["frames"], 5);
  EXPECT_EQ(j["frameMs"]["p99"], 16.67);
  StateDump::Unregister("render");
}

TEST_F(FrameFiguresTest, TheOnScreenFiguresAreATopLayerWhileShown) {
  EXPECT_FALSE(FrameFigureDisplay::shown());
  const size_t before = RenderHooks::drawerCount();
  FrameFigureDisplay::Toggle();
  EXPECT_TRUE(FrameFigureDisplay::shown());
  EXPECT_EQ(RenderHooks::drawerCount(), before + 1);
  FrameFigureDisplay::SetShown(true);  // already shown: still one
  EXPECT_EQ(RenderHooks::drawerCount(), before + 1);
  Frames(3);
  // A dark box and the text's blocks, drawn with no texture.
  EXPECT_EQ(renderer->lastFrame().submissions2D, 2u);
  FrameFigureDisplay::Toggle();
  EXPECT_FALSE(FrameFigureDisplay::shown());
  EXPECT_EQ(RenderHooks::drawerCount(), before);
  Frames(1);
  EXPECT_EQ(renderer->lastFrame().submissions2D, 0u);
}

}  // namespace
