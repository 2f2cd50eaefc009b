#include <algorithm>
#include <cmath>

#include "scenes/MenuPages.h"

namespace scenes {

namespace {
// The best values of the shipped rifles: a figure of 100% matches them.
constexpr float kBestSpread = 0.0004f;
constexpr float kBestDelay = 0.45f;
constexpr float kBestReload = 1.3f;

int Percent(float v) { return std::clamp(int(std::lround(v * 100.f)), 0, 100); }
}  // namespace

GunDetails GunDetailsOf(const RifleSpec& rifle) {
  GunDetails d;
  d.Name = rifle.name;
  // The scoped spread ranges over about a factor of 7: a linear scale keeps the small steps of
  // the early rifles visible.
  d._iAccuracy = Percent(1.f - (std::max(rifle.spreadAim, 0.f) - kBestSpread) * 210.f);
  d._iFireRate = Percent(rifle.DelayForShoot > 0.f ? kBestDelay / rifle.DelayForShoot : 1.f);
  d._iReloadtime = Percent(rifle.reloadAnimLength > 0.f ? kBestReload / rifle.reloadAnimLength : 1.f);
  d._iBulletCount = std::max(rifle.ammoToReload, 0);
  d._iZoom = std::max(int(std::lround(rifle.zoomSliderMax * 100.f)), 0);
  return d;
}

std::vector<GunDetails> GunDetailsFromRifles(const std::vector<RifleSpec>& rifles) {
  std::vector<GunDetails> out;
  out.reserve(rifles.size());
  for (const RifleSpec& r : rifles) out.push_back(GunDetailsOf(r));
  return out;
}

}  // namespace scenes
