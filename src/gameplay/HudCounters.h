#pragma once
// The HUD's counters: rounds in the rifle's magazine and in reserve, and targets left. Read from
// the rifle in use and the mission each frame; a text is rewritten only when its value changes.
#include <string>

#include "core/Component.h"

namespace eng::ui {
class Text;
}

class HudCounters : public eng::Component {
 public:
  eng::ui::Text* ammoText = nullptr;     // "5 / 40": magazine / reserve
  eng::ui::Text* targetsText = nullptr;  // "Targets left: 1"

  static std::string AmmoLine(int magazine, int reserve);
  static std::string TargetsLine(int left);

  void OnFrame() override;
};
