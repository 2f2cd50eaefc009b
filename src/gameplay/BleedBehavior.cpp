#include "gameplay/BleedBehavior.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "render/ScreenOverlays.h"
#include "state/GameStatics.h"

float BleedBehavior::BloodAmount = GameStatic(&BloodAmount, "BleedBehavior::BloodAmount", 0.f);

float BleedBehavior::Faded(float amount, float dt) {
  if (amount <= 0.f) return 0.f;
  amount -= kLinearFadePerSecond * dt;
  amount *= std::pow(kHalvingPerSecond, dt);
  return std::max(amount, 0.f);
}

void BleedBehavior::OnFrame() {
  BloodAmount = Faded(std::min(BloodAmount, 1.f), eng::GameTime::frameTime());
  if (auto* overlays = eng::ScreenOverlays::Get()) overlays->SetBloodStrength(BloodAmount);
}

void BleedBehavior::OnDisabled() {
  if (auto* overlays = eng::ScreenOverlays::Get()) overlays->SetBloodStrength(0.f);
}
