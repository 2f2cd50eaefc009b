#pragma once
// A coin (or, with isDiamond, gem) counter: its text follows the stored total, within one frame
// of any change.
//
// The text is _CoinText as set by the scene, or the object's own text once OnAwake() has run
// (a scene calls it, by name or directly, before the first frame); each frame only compares and
// writes. A negative stored total is shown as it is, never replaced: the store keeps the player's
// value and a warning says so, once per counter.
#include <cstdint>

#include "core/Component.h"

namespace eng::ui {
class Text;
}

class UpdateCoinCount : public eng::Component {
 public:
  eng::ui::Text* _CoinText = nullptr;
  int32_t currentCoinVal = -1;  // the value on show
  bool isDiamond = false;       // gems instead of coins

  void OnCreated() override;
  void OnFrame() override;

  void OnAwake();

 private:
  int32_t Stored() const;
  void Show(int32_t value);
  bool shown_ = false;  // -1 is a value a store can hold, so it cannot mean "nothing shown yet"
  bool warnedNegative_ = false;
  bool warnedNoText_ = false;
};
