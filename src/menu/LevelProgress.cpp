/*
 * Clamps a stored level number into 1..iTotalLevels and hands it back, calling the setter and the
 * log only when the clamp changed it.
 */
#include "menu/LevelProgress.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "state/StaticVariables.h"

namespace {

int32_t Mend(int32_t stored, std::string_view key, void (*store)(int32_t)) {
  // iTotalLevels must be at least 1 for std::clamp. With 20 levels, 0 becomes 1 and 25 becomes 20.
  const int32_t used = std::clamp(stored, int32_t{1}, StaticVariables::iTotalLevels);
  if (used != stored) {
    eng::Log::Warning("stored \"" + std::string(key) + "\" = " + std::to_string(stored) + " is outside 1.." +
                      std::to_string(StaticVariables::iTotalLevels) + "; mended to " + std::to_string(used));
    store(used);
  }
  return used;
}

}  // namespace

int32_t MendedUnlockLevels() {
  return Mend(StaticVariables::iUnlockLevels(), StaticVariables::str_UnlockedLevels, &StaticVariables::iUnlockLevels);
}

int32_t MendedCurrentLevel() {
  return Mend(StaticVariables::iCurrentLevel(), StaticVariables::str_SelectedLevel, &StaticVariables::iCurrentLevel);
}
