// The window's frame cap, driven by a clock of the test's own.
#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

// Runs a loop that waits as told and whose frames take `work` seconds; returns the frames started
// within `seconds`.
int FramesIn(eng::FramePacer& pacer, double seconds, double work) {
  double now = 0;
  int frames = 0;
  while (true) {
    now += pacer.WaitBefore(now);
    if (now >= seconds) return frames;
    pacer.FrameStarted(now);
    ++frames;
    now += work;
  }
}

TEST(FramePacer, HoldsTheRateWhateverAFrameCosts) {
  struct Case {
    double fps, work;
    int frames;  // in 10 s
  };
  for (Case c : {Case{60, 0.0, 600}, Case{60, 0.002, 600}, Case{60, 0.0166, 600}, Case{30, 0.001, 300},
                 Case{144, 0.0005, 1440}}) {
    eng::FramePacer p(c.fps);
    EXPECT_NEAR(FramesIn(p, 10.0, c.work), c.frames, 1) << c.fps << " fps, " << c.work << " s of work";
  }
  // Frames slower than the cap run back to back, as fast as they can.
  eng::FramePacer slow(60);
  EXPECT_NEAR(FramesIn(slow, 10.0, 0.04), 250, 1);
}

TEST(FramePacer, AStallIsNotMadeUpByABurst) {
  eng::FramePacer p(60);
  p.FrameStarted(0.0);
  EXPECT_NEAR(p.WaitBefore(0.0), 1.0 / 60, 1e-12);
  // A frame that starts half a second late sets a new beat: the next one is a whole period later.
  p.FrameStarted(0.5);
  EXPECT_NEAR(p.WaitBefore(0.5), 1.0 / 60, 1e-12);
  // A little late keeps the beat, so the next frame comes a little sooner.
  p.FrameStarted(0.5 + 1.0 / 60 + 0.004);
  EXPECT_NEAR(p.WaitBefore(0.5 + 1.0 / 60 + 0.004), 1.0 / 60 - 0.004, 1e-9);
}

TEST(FramePacer, TheFirstFrameIsDueAtOnceAndRatesAreKeptInRange) {
  eng::FramePacer p(60);
  EXPECT_EQ(p.WaitBefore(123.0), 0.0);
  EXPECT_DOUBLE_EQ(eng::FramePacer(0).period(), 1.0 / eng::FramePacer::kMinFps);
  EXPECT_DOUBLE_EQ(eng::FramePacer(1e9).period(), 1.0 / eng::FramePacer::kMaxFps);
}

}  // namespace
