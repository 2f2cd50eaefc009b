// The classic easing curves, normalised to progress 0..1.
#include <cctype>
#include <cmath>

#include "tween/Tween.h"

namespace eng {

namespace {

// In the back curves below, t * t * ((c + 1) * t - c) is negative while t is under c / (c + 1),
// about 0.63 here: that is the pull back before the move.
constexpr float kBackOvershoot = 1.70158f;
// One full swing per 0.3 of progress, so a little over three swings in a run; elastic and punch
// share it.
constexpr float kElasticPeriod = 0.3f;

// Four parabolas of equal width factor, each shifted and raised so that neighbours meet at 1: at t
// = 1 / 2.75 the first gives 7.5625 / 7.5625 = 1, the second 0.25 + 0.75 = 1.
float Bounce(float t) {
  if (t < 1.f / 2.75f) return 7.5625f * t * t;
  if (t < 2.f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

struct EaseName {
  const char* name;
  EaseType ease;
};
constexpr EaseName kNames[] = {
    {"linear", EaseType::Linear},           {"spring", EaseType::Spring},
    {"easeInQuad", EaseType::EaseInQuad},   {"easeOutQuad", EaseType::EaseOutQuad},
    {"easeInOutQuad", EaseType::EaseInOutQuad}, {"easeInSine", EaseType::EaseInSine},
    {"easeOutSine", EaseType::EaseOutSine}, {"easeInOutSine", EaseType::EaseInOutSine},
    {"easeInExpo", EaseType::EaseInExpo},   {"easeOutExpo", EaseType::EaseOutExpo},
    {"easeInOutExpo", EaseType::EaseInOutExpo}, {"easeOutElastic", EaseType::EaseOutElastic},
    {"easeOutBounce", EaseType::EaseOutBounce}, {"easeInBack", EaseType::EaseInBack},
    {"easeOutBack", EaseType::EaseOutBack},
};

}  // namespace

// NaN counts as 0, because the first test is written as a negated comparison.
float EvaluateEase(EaseType ease, float t) {
  // The ends are exact whatever rounding the curve has, so a tween lands on its target.
  if (!(t > 0.f)) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case EaseType::Linear: return t;
    case EaseType::Spring:
      // The power of 1 - t fades the wobble out, and the last factor shrinks to 1 at the end.
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.f - t, 2.2f) + t) * (1.f + 1.2f * (1.f - t));
    case EaseType::EaseInQuad: return t * t;
    case EaseType::EaseOutQuad: return -t * (t - 2.f);
    case EaseType::EaseInOutQuad: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    case EaseType::EaseInSine: return 1.f - std::cos(t * kPi / 2.f);
    case EaseType::EaseOutSine: return std::sin(t * kPi / 2.f);
    case EaseType::EaseInOutSine: return -0.5f * (std::cos(kPi * t) - 1.f);
    // Near t = 0 this is about 0.001, not 0; the check at the top supplies the exact 0.
    case EaseType::EaseInExpo: return std::pow(2.f, 10.f * (t - 1.f));
    case EaseType::EaseOutExpo: return 1.f - std::pow(2.f, -10.f * t);
    case EaseType::EaseInOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.f, 10.f * (2.f * t - 1.f)) : 0.5f * (2.f - std::pow(2.f, -10.f * (2.f * t - 1.f)));
    case EaseType::EaseOutElastic:
      // The sine first crosses zero at t = 0.075, where the curve reaches 1 and begins to swing
      // around it.
      return std::pow(2.f, -10.f * t) * std::sin((t - kElasticPeriod / 4.f) * (2.f * kPi) / kElasticPeriod) + 1.f;
    case EaseType::EaseOutBounce: return Bounce(t);
    case EaseType::EaseInBack: return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
    case EaseType::EaseOutBack: {
      float u = t - 1.f;
      return u * u * ((kBackOvershoot + 1.f) * u + kBackOvershoot) + 1.f;
    }
  }
  // Only a value outside the enum gets here; it runs linear.
  return t;
}

// The peak stays below the amplitude: at t = 0.075 the sine is 1 but the decay is already about
// 0.59. The end needs its own return, since the sine is not at zero there.
float PunchCurve(float amplitude, float t) {
  if (!(t > 0.f) || t >= 1.f) return 0.f;
  return amplitude * std::pow(2.f, -10.f * t) * std::sin(t * (2.f * kPi) / kElasticPeriod);
}

// Leaves `out` untouched when the name is unknown.
bool EaseTypeFromName(std::string_view name, EaseType& out) {
  for (const auto& n : kNames) {
    std::string_view k = n.name;
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) {
      out = n.ease;
      return true;
    }
  }
  return false;
}

const char* EaseTypeName(EaseType ease) {
  for (const auto& n : kNames)
    if (n.ease == ease) return n.name;
  return "?";
}

}  // namespace eng
