#pragma once
// A share button: shares the game's link through the plug-in and pays RewardCoins 2 s later
// when the share went out.
#include "core/Component.h"

class FBShareHandler : public eng::Component {
 public:
  int RewardCoins = 0;
  void OnFirstFrame() override;
};
