/*
 * Turns a finished video or a delayed reward into coins and then announces them.
 * VideoRewardCallback lets through only a watched video whose reward type on AdManager is Coins
 * and hands the amount to AddCoins. AddCoins raises the total through AddToTotalCoins before it
 * looks for the claim pop-up, so the payment stands even where no pop-up exists.
 */
#include "ads/RewardCallbacksHandler.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/AdManager.h"
#include "ads/CoinsClaimPopHandler.h"
#include "core/Log.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

RewardCallbacksHandler* RewardCallbacksHandler::instance =
    GameStatic(&instance, "RewardCallbacksHandler::instance", nullptr);

using eng::Log;

int AddToTotalCoins(int coins) {
  if (coins <= 0) return 0;
  const int64_t before = StaticVariables::iTotalCoins();
  // Summed in 64 bits so that the cap is applied before anything can overflow: 2147483600 plus 100
  // is cut to 2147483647, and 47 is returned.
  const int64_t after = std::min<int64_t>(before + coins, std::numeric_limits<int32_t>::max());
  if (after < before + coins)
    Log::Warning("coins: the total is at its largest; " + std::to_string(before + coins - after) + " coins not added");
  StaticVariables::iTotalCoins(static_cast<int32_t>(after));
  return static_cast<int>(after - before);
}

void RewardCallbacksHandler::OnCreated() { instance = this; }

void RewardCallbacksHandler::OnDestroyed() {
  // An instance created later may already hold the pointer; an older one must not clear it.
  if (instance == this) instance = nullptr;
}

void RewardCallbacksHandler::VideoRewardCallback(bool isRewarded) {
  AdManager* ads = AdManager::instance;
  if (!isRewarded || !ads || ads->VideoRewardType != RewardType::Coins) return;
  Log::Info("------ Give coins as reward");
  AddCoins(ads->VideoRewardCoins, RewardDescType::WatchVideo, RewardType::Coins);
}

void RewardCallbacksHandler::AddCoins(int coins, RewardDescType rewardDescType, RewardType rewardType) {
  if (coins <= 0) {
    Log::Warning("AddCoins: " + std::to_string(coins) + " coins for " + std::string(RewardDescTypeName(rewardDescType)) +
                 " is no reward; nothing paid");
    return;
  }
  AddToTotalCoins(coins);
  if (rewardType == RewardType::WelcomeGift || rewardType == RewardType::WatchVideoAgain) return;
  if (CoinsClaimPopHandler::instance)
    CoinsClaimPopHandler::instance->Open(coins, rewardDescType);
  else
    Log::Warning("AddCoins: no coin-claim pop-up; " + std::to_string(coins) + " coins paid unannounced");
}
