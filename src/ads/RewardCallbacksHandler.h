#pragma once
// Pays coins: a finished coin video that had no continuation, and every delayed payment of
// rating, sharing and following. The coins go to the player's total at once; the coin-claim
// pop-up then announces them, except for the welcome gift and the extra video, which have their
// own thank-you.
//
// Lives on AdManager's long-lived object, so a payment that comes after its page has gone still
// happens. `instance` is set when created and cleared when destroyed.
#include "ads/AdTypes.h"
#include "core/Component.h"

class RewardCallbacksHandler : public eng::Component {
 public:
  static RewardCallbacksHandler* instance;

  void OnCreated() override;
  void OnDestroyed() override;

  // The outcome of a video asked for with AdManager::ShowRewardVideo: a watched coin video pays
  // AdManager's VideoRewardCoins; anything else pays nothing.
  void VideoRewardCallback(bool isRewarded);
  // Adds `coins` to the total (capped at the largest total; none for coins <= 0, with a warning)
  // and opens the coin-claim pop-up unless the type has its own thank-you.
  void AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType);
};

// Adds `coins` to StaticVariables::iTotalCoins without passing the largest 32-bit total; returns
// what was added.
int AddToTotalCoins(int coins);
