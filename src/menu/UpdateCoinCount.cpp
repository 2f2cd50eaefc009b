/*
 * Polls one of two stored totals every frame and rewrites the label only when it differs from the
 * value on show. OnAwake and OnFrame both write through Show, which also limits each of its log
 * messages to one.
 */
#include "menu/UpdateCoinCount.h"

#include <string>

#include "core/Log.h"
#include "core/SceneObject.h"
#include "state/StaticVariables.h"
#include "ui/Text.h"

void UpdateCoinCount::OnCreated() { DefineOperation("OnAwake", [this] { OnAwake(); }); }

int32_t UpdateCoinCount::Stored() const {
  return isDiamond ? StaticVariables::iTotalDiamond() : StaticVariables::iTotalCoins();
}

void UpdateCoinCount::OnAwake() {
  if (!_CoinText) _CoinText = GetComponent<eng::ui::Text>();
  Show(Stored());
}

void UpdateCoinCount::OnFrame() {
  const int32_t stored = Stored();
  if (shown_ && stored == currentCoinVal) return;
  Show(stored);
}

void UpdateCoinCount::Show(int32_t value) {
  currentCoinVal = value;
  if (!_CoinText) {
    if (!warnedNoText_)
      eng::Log::Error("UpdateCoinCount on " + sceneObject().name + ": no text to show the " +
                      (isDiamond ? "gems" : "coins") + " in (set _CoinText or call OnAwake)");
    warnedNoText_ = true;
    // Leaving shown_ false makes OnFrame try again every frame, so a text set later is filled in
    // even if the total never changes.
    return;
  }
  _CoinText->text = std::to_string(value);
  shown_ = true;
  if (value < 0 && !warnedNegative_) {
    eng::Log::Warning("UpdateCoinCount on " + sceneObject().name + ": the stored " + (isDiamond ? "gem" : "coin") +
                      " total is negative (" + std::to_string(value) + "); shown as stored");
    warnedNegative_ = true;
  }
}
