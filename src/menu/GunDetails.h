#pragma once
// The upgrade page's description of one rifle: its name and five stat figures. The figures are
// derived from the rifle values the mission uses (MakeGunDetails), so the page never claims a
// difference the rifles do not have.
#include <cstdint>
#include <string>

struct GunDetails {
  std::string Name;
  int32_t _iAccuracy = 0;     // percent
  int32_t _iFireRate = 0;     // percent
  int32_t _iReloadtime = 0;   // percent
  int32_t _iBulletCount = 0;  // rounds in a magazine
  int32_t _iZoom = 0;         // hundredths
};
