/*
 * Formats the counters and copies them into the HUD texts, leaving a text as it stands while its
 * rifle or mission is absent.
 */
#include "gameplay/HudCounters.h"

#include <algorithm>

#include "gameplay/GameManager.h"
#include "gameplay/genericShooter.h"
#include "ui/Text.h"

std::string HudCounters::AmmoLine(int magazine, int reserve) {
  // Negative counts show as zero: -1 and 40 give "0 / 40".
  return std::to_string(std::max(0, magazine)) + " / " + std::to_string(std::max(0, reserve));
}

std::string HudCounters::TargetsLine(int left) { return "Targets left: " + std::to_string(std::max(0, left)); }

void HudCounters::OnFrame() {
  auto set = [](eng::ui::Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
  };
  if (genericShooter* rifle = genericShooter::myScript)
    set(ammoText, AmmoLine(rifle->currentammo, rifle->ammo));
  if (GameManager* gm = GameManager::_instance) set(targetsText, TargetsLine(gm->mi_totalTargetToHit));
}
