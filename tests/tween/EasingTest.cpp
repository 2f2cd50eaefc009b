/*
 * Checks the easing curves and the punch curve by sampling them as plain functions of time, with
 * no tween running. The named curves are compared with known values at their ends and middle, and
 * their names are parsed back. Spring and punch are also sampled along their whole length, because
 * their overshoot and swing do not show at single points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tween/Tween.h"

using namespace eng;

namespace {

TEST(Easing, EndsAreExactAndCurvesMatchTheirClosedForms) {
  struct Case {
    EaseType ease;
    float half;  // the curve at 0.5, from its closed form
  };
  // The middle values follow from the formulas: EaseInExpo is 2^(10 * (0.5 - 1)) = 2^-5 = 0.03125,
  // and EaseOutExpo is 1 - 0.03125 = 0.96875.
  for (const Case& c : {
           Case{EaseType::Linear, 0.5f},
           Case{EaseType::Spring, 1.0510158f},
           Case{EaseType::EaseInQuad, 0.25f},
           Case{EaseType::EaseOutQuad, 0.75f},
           Case{EaseType::EaseInOutQuad, 0.5f},
           Case{EaseType::EaseInSine, 1.f - std::sqrt(0.5f)},
           Case{EaseType::EaseOutSine, std::sqrt(0.5f)},
           Case{EaseType::EaseInOutSine, 0.5f},
           Case{EaseType::EaseInExpo, 0.03125f},
           Case{EaseType::EaseOutExpo, 0.96875f},
           Case{EaseType::EaseInOutExpo, 0.5f},
           Case{EaseType::EaseOutElastic, 1.015625f},
           Case{EaseType::EaseOutBounce, 0.765625f},
           Case{EaseType::EaseInBack, -0.0876975f},
           Case{EaseType::EaseOutBack, 1.0876975f},
       }) {
    const char* n = EaseTypeName(c.ease);
    EXPECT_EQ(EvaluateEase(c.ease, 0.f), 0.f) << n;
    EXPECT_EQ(EvaluateEase(c.ease, 1.f), 1.f) << n;
    EXPECT_EQ(EvaluateEase(c.ease, -0.5f), 0.f) << n;  // outside [0, 1]: clamped
    EXPECT_EQ(EvaluateEase(c.ease, 1.5f), 1.f) << n;
    EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.half, 1e-5f) << n;
    // No jump at the ends: the exact end values are where the curve goes anyway.
    EXPECT_NEAR(EvaluateEase(c.ease, 1e-4f), 0.f, 2e-3f) << n;
    // The tolerance leaves room for the exponential curves, whose formula gives about 2^-10 =
    // 0.00098, not 0, at the start.
    EXPECT_NEAR(EvaluateEase(c.ease, 1.f - 1e-4f), 1.f, 2e-3f) << n;

    EaseType parsed;
    ASSERT_TRUE(EaseTypeFromName(n, parsed)) << n;
    EXPECT_EQ(parsed, c.ease);
  }
  // Names are parsed without regard to case, and an unknown one is refused.
  EaseType e = EaseType::Linear;
  EXPECT_TRUE(EaseTypeFromName("EASEOUTBOUNCE", e));
  EXPECT_EQ(e, EaseType::EaseOutBounce);
  EXPECT_FALSE(EaseTypeFromName("easeOutWobble", e));
}

TEST(Easing, SpringOvershootsThenSettlesOnOne) {
  float peak = 0.f, peakAt = 0.f;
  for (int i = 1; i < 1000; ++i) {
    float t = i / 1000.f;
    float v = EvaluateEase(EaseType::Spring, t);
    if (v > peak) {
      peak = v;
      peakAt = t;
    }
  }
  EXPECT_GT(peak, 1.05f);
  // The peak must come well before the end, leaving time to settle.
  EXPECT_LT(peakAt, 0.9f);
  EXPECT_NEAR(EvaluateEase(EaseType::Spring, 0.98f), 1.f, 0.03f);
}

TEST(Easing, PunchShakesWithinItsAmplitudeAndComesBackToZero) {
  EXPECT_EQ(PunchCurve(0.2f, 0.f), 0.f);
  EXPECT_EQ(PunchCurve(0.2f, 1.f), 0.f);
  float largest = 0.f;
  bool negative = false;
  for (int i = 1; i < 100; ++i) {
    float v = PunchCurve(0.2f, i / 100.f);
    largest = std::max(largest, std::abs(v));
    negative |= v < 0.f;
  }
  // The lower bound keeps a curve that is flat at zero from passing the amplitude check.
  EXPECT_GT(largest, 0.1f);
  EXPECT_LE(largest, 0.2f);
  EXPECT_TRUE(negative);  // it swings both ways
  EXPECT_NEAR(PunchCurve(0.2f, 0.99f), 0.f, 1e-3f);
}

}  // namespace
