#pragma once
// A menu button for the maker's Twitter follow: when first started it adds AdManager::TwitterFollow(RewardCoins)
// to the ui::Button on its object (once; a missing button or AdManager is logged and skipped).
#include "core/Component.h"

class TwitterFollowHandler : public eng::Component {
 public:
  int RewardCoins = 0;  // scene setting; 0 pays nothing

  void OnFirstFrame() override;
  // The click action.
  void Clicked();
};
