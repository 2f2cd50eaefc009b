#include "state/LookSensitivity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "prefs/Preferences.h"

namespace {

float Read(std::string_view key, float fallback) {
  if (!eng::Preferences::HasKey(key)) return fallback;
  const float v = eng::Preferences::GetFloat(key, fallback);
  if (!std::isfinite(v)) {
    eng::Log::Warning("look sensitivity: \"" + std::string(key) + "\" is not a number; using " + std::to_string(fallback));
    return fallback;
  }
  const float kept = std::clamp(v, LookSensitivity::kMin, LookSensitivity::kMax);
  if (kept != v)
    eng::Log::Warning("look sensitivity: \"" + std::string(key) + "\" = " + std::to_string(v) + " is out of range; using " +
                      std::to_string(kept));
  return kept;
}

void Write(std::string_view key, float v) {
  if (!std::isfinite(v)) return;
  eng::Preferences::SetFloat(key, std::clamp(v, LookSensitivity::kMin, LookSensitivity::kMax));
}

}  // namespace

float LookSensitivity::Hip() { return Read(kHipKey, kHipDefault); }
float LookSensitivity::Scope() { return Read(kScopeKey, kScopeDefault); }
void LookSensitivity::Hip(float v) { Write(kHipKey, v); }
void LookSensitivity::Scope(float v) { Write(kScopeKey, v); }
