/*
 * Turns the stored streak day into a marker, a text and a payment. The first frame fixes the
 * coming midnight and fills the pop-up; from then on the per-frame update owns the text, showing
 * the countdown or clearing it. A claim goes through a gate that reads the same two flags as the
 * countdown, so paying the bonus also ends the countdown.
 */
#include "menu/DailyBonusUIHandler.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/Log.h"
#include "core/SceneObject.h"
#include "menu/DailyBonusScript.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

using eng::Calendar;

namespace {

// Coins never wrap past the most the store holds.
void AddCoins(int32_t amount) {
  // The sum is made in 64 bits because it can pass the 32-bit limit: 2147483000 + 7500 is stored
  // as 2147483647.
  const int64_t sum = int64_t(StaticVariables::iTotalCoins()) + amount;
  if (sum > std::numeric_limits<int32_t>::max())
    eng::Log::Warning("DailyBonus: coins would pass " + std::to_string(std::numeric_limits<int32_t>::max()) +
                      "; kept at the most");
  StaticVariables::iTotalCoins(int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max())));
}

}  // namespace

int32_t DailyBonusUIHandler::DayAmount(int32_t day) {
  if (day < 1) return 0;
  // Day 3 reads element 2, 1500 coins; day 9 is first cut to 6 and reads element 5, 7500 coins.
  return kDayAmounts[size_t(std::min<int32_t>(day, int32_t(kDayAmounts.size())) - 1)];
}

std::string DailyBonusUIHandler::CountdownText(std::chrono::seconds left) {
  const long long s = std::max<long long>(left.count(), 0);
  char buf[64];
  // 3725 seconds print as 01:02:05. Hours are not wrapped, so 90000 seconds print as 25:00:00.
  std::snprintf(buf, sizeof buf, "Bonus Ends in\n%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

std::string DailyBonusUIHandler::CongratulationText(int32_t amount) {
  return "Congratulations! You got " + std::to_string(amount) + " coins for free today.";
}

void DailyBonusUIHandler::OnFirstFrame() {
  _today = Calendar::Today();
  _NextClaimDay = _today + std::chrono::hours(24);
  setDataBasedOnSelected();
}

void DailyBonusUIHandler::setDataBasedOnSelected() {
  const int32_t day = DailyBonusScript::StoredDayNumber();
  for (eng::ui::Image* marker : _TodayButton)
    if (marker) marker->sceneObject().SetActive(false);
  // Day 8 gives index 5. Day 0, with nothing stored, gives -1 and is raised to 0, so the first
  // marker and its amount show.
  const int32_t shown = std::max(std::min(day, int32_t(kDayAmounts.size())) - 1, 0);
  if (size_t(shown) < _TodayButton.size() && _TodayButton[size_t(shown)])
    _TodayButton[size_t(shown)]->sceneObject().SetActive(true);
  if (_ClaimBonusTimer) _ClaimBonusTimer->text = CongratulationText(DayAmount(shown + 1));
}

void DailyBonusUIHandler::OnFrame() {
  if (!_ClaimBonusTimer) return;
  // Tested every frame, so the text disappears on the first frame after a claim.
  if (!DailyBonusScript::isDailyBonusAvaliable || DailyBonusScript::i_DailyBonusClaimedState() != 0) {
    _ClaimBonusTimer->text.clear();
    return;
  }
  _ClaimBonusTimer->text = CountdownText(_NextClaimDay - Calendar::Now());
}

void DailyBonusUIHandler::OnClaimClick() {
  if (!DailyBonusScript::isDailyBonusAvaliable || DailyBonusScript::i_DailyBonusClaimedState() != 0) {
    eng::Log::Info("DailyBonus: today's bonus is not there to claim; nothing paid");
    return;
  }
  CheckDailyBonus();
}

void DailyBonusUIHandler::CheckDailyBonus() {
  // Does not test whether the bonus is still open; OnClaimClick does that before calling.
  const int32_t amount = DayAmount(DailyBonusScript::StoredDayNumber());
  ExternalInterfaceHandler::Instance()->ShowToastMsg("congratulations, " + std::to_string(amount) +
                                                     " Coins Added Successfully");
  AddCoins(amount);
  // Setting the flag closes the gate in OnClaimClick, so a further press pays nothing.
  DailyBonusScript::i_DailyBonusClaimedState(1);
}
