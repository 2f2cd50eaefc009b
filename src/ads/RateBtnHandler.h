#pragma once
// A rate button: opens the rate pop-up (no level check, nothing waits on it) and stays off once
// the player has rated. While its object is active it listens to RatePopHandler's
// RateSuccessCallBack.
#include "core/Component.h"

namespace eng::ui {
class Button;
}

class RateBtnHandler : public eng::Component {
 public:
  void OnEnabled() override;
  void OnDisabled() override;
  // Off when "IsRated" reads "true"; else on, and a click calls RateClicked.
  void OnFirstFrame() override;

  void RateClicked();
  void SuccessCallBack();
  void FailCallBack();

 private:
  eng::ui::Button* button();
  int subscription_ = 0;
};
