#pragma once
// The stored level values as the level page may use them: always a level number from 1 to
// iTotalLevels, so no caller indexes past the level buttons or the level records.
//
// A stored value outside that range (a damaged store, an old build that counted past the last
// level) is mended: the nearest level number is written back and a warning names the key, the
// value found and the value used. Clamping never closes a level the player had: a value above
// the last level still opens every level.
#include <cstdint>

// StaticVariables::iUnlockLevels within 1..iTotalLevels.
int32_t MendedUnlockLevels();
// StaticVariables::iCurrentLevel within 1..iTotalLevels.
int32_t MendedCurrentLevel();
