#pragma once
// The daily bonus pop-up's view and claim: one marker per streak day (the current day's shown),
// the congratulation text, then, every frame, the time left until the coming midnight ("Bonus
// Ends in" and HH:MM:SS), and the claim, which pays the day's amount once.
//
// Lives on the pop-up (obj_DailyBonus of MenuHandler, beside its PopUpAnimationHandler); the
// pop-up closes through the menu's "DailyBonusClose" button name, not through this component.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Calendar.h"
#include "core/Component.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class DailyBonusUIHandler : public eng::Component {
 public:
  // Coins by streak day: element d - 1 for day d; day 6 and later take the last.
  static constexpr std::array<int32_t, 6> kDayAmounts = {500, 1000, 1500, 3000, 5000, 7500};

  // --- Scene fields
  std::vector<eng::ui::Image*> _TodayButton;  // the day markers, element d - 1 for day d
  eng::ui::Text* _ClaimBonusTimer = nullptr;  // may be unset: then no texts

  eng::LocalTime _today{};         // today at midnight, when first started
  eng::LocalTime _NextClaimDay{};  // the coming midnight

  void OnFirstFrame() override;
  void OnFrame() override;

  void setDataBasedOnSelected();
  // The claim button. Pays only while today's bonus is available and unclaimed, so a second
  // press (during the close) pays nothing.
  void OnClaimClick();
  // Pays the stored day's amount, shows the toast and marks today claimed.
  void CheckDailyBonus();
  // Does nothing: the pop-up closes through the menu's "DailyBonusClose".
  void OnCloseClick() {}

  // The amount of streak day `day` (0 below day 1).
  static int32_t DayAmount(int32_t day);
  // "Bonus Ends in\nHH:MM:SS" for what is left (hours may pass 24; nothing left reads 00:00:00).
  static std::string CountdownText(std::chrono::seconds left);
  static std::string CongratulationText(int32_t amount);
};
