/*
 * Reads and writes both multipliers through one shared pair of helpers, the views differing only
 * in key and default. Reading works out the stored type, converts to float and clamps; writing
 * rejects non-finite input and clamps, so what it stores is a float within range.
 */
#include "state/LookSensitivity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "core/ParseNumber.h"
#include "prefs/Preferences.h"

namespace {

std::string Quoted(std::string_view key) { return "look sensitivity: \"" + std::string(key) + "\""; }

// The stored value as a number, whatever type it was stored with; false when it is none.
bool StoredNumber(std::string_view key, float& out) {
  using eng::Preferences;
  // A read of another type gives the default, so a value that reads the same with two defaults
  // is stored with that type.
  const float f0 = Preferences::GetFloat(key, 0.f), f1 = Preferences::GetFloat(key, 1.f);
  // A stored whole number 2 gives 0 and 1 here, then 2 and 2 from the integer reads below.
  if (f0 == f1) {
    out = f0;
    return std::isfinite(out);
  }
  // NaN never equals itself, so a stored NaN gets past the comparison above and is caught here.
  if (std::isnan(f0) && std::isnan(f1)) return false;
  const int i0 = Preferences::GetInt(key, 0), i1 = Preferences::GetInt(key, 1);
  if (i0 == i1) {
    out = static_cast<float>(i0);
    eng::Log::Warning(Quoted(key) + " is stored as a whole number (" + std::to_string(i0) + ")");
    return true;
  }
  const std::string text = Preferences::GetString(key, "");
  float parsed = 0.f;
  // An empty result from the parser means success; text outside plus or minus a million counts as
  // no number.
  if (!eng::ParseNumber<float>(text, -1e6f, 1e6f, parsed).empty()) return false;
  out = parsed;
  eng::Log::Warning(Quoted(key) + " is stored as text (\"" + text + "\")");
  return true;
}

float Read(std::string_view key, float fallback) {
  if (!eng::Preferences::HasKey(key)) return fallback;
  float v = fallback;
  if (!StoredNumber(key, v)) {
    eng::Log::Warning(Quoted(key) + " is not a number; using " + std::to_string(fallback));
    return fallback;
  }
  const float kept = std::clamp(v, LookSensitivity::kMin, LookSensitivity::kMax);
  if (kept != v)
    eng::Log::Warning(Quoted(key) + " = " + std::to_string(v) + " is out of range; using " + std::to_string(kept));
  return kept;
}

void Write(std::string_view key, float v) {
  // Checked before clamping, which would let NaN through and turn infinity into a limit.
  if (!std::isfinite(v)) {
    eng::Log::Warning(Quoted(key) + ": refused a value that is not a number");
    return;
  }
  eng::Preferences::SetFloat(key, std::clamp(v, LookSensitivity::kMin, LookSensitivity::kMax));
}

}  // namespace

float LookSensitivity::Hip() { return Read(kHipKey, kHipDefault); }
float LookSensitivity::Scope() { return Read(kScopeKey, kScopeDefault); }
void LookSensitivity::Hip(float v) { Write(kHipKey, v); }
void LookSensitivity::Scope(float v) { Write(kScopeKey, v); }
