// Following the maker's pages: FBLike, YoutubeSubscribe, TwitterFollow, InstagramFollow.
#include <string>

#include "ads/AdManager.h"
#include "ads/PromoLink.h"
#include "core/Log.h"
#include "core/Routine.h"
#include "prefs/Preferences.h"
#include "state/StaticVariables.h"

using eng::Log;

namespace {
constexpr float kFollowPayDelay = 2.f;
}

void AdManager::FBLike(int rewardCoins) { Follow("FBLike", FacebookPageUrl, kFacebookUsedKey, rewardCoins); }

void AdManager::YoutubeSubscribe(int rewardCoins) {
  Follow("YoutubeSubscribe", YoutubeChannelUrl, kYoutubeUsedKey, rewardCoins);
}

void AdManager::TwitterFollow(int rewardCoins) { Follow("TwitterFollow", TwitterPageUrl, kTwitterUsedKey, rewardCoins); }

void AdManager::InstagramFollow(int rewardCoins) {
  Follow("InstagramFollow", InstagramPageUrl, kInstagramUsedKey, rewardCoins);
}

void AdManager::Follow(const char* network, const std::string& url, const char* usedKey, int rewardCoins) {
  Log::Info(std::string("------ ") + network + " url=" + url + " coins=" + std::to_string(rewardCoins));
  if (url.empty()) {
    Log::Warning(std::string(network) + ": no page is configured; nothing opened, nothing paid");
    return;
  }
  // A page that could not be opened is offered again later and pays nothing now.
  if (!OpenPromoLink(url, network)) return;
  // Paid on opening the page: following is never verified.
  eng::Preferences::SetString(usedKey, "true");
  if (rewardCoins > 0) StartRoutine(PayFollowCoins(kFollowPayDelay, rewardCoins));
}

// Stands in for the coin-claim payment of the rewards (AddCoinsWithDelay with the reason Sharing):
// the coins go to the total after the delay, and the player is told by a toast.
eng::Routine AdManager::PayFollowCoins(float delay, int coins) {
  co_await eng::WaitSeconds(delay);
  StaticVariables::iTotalCoins(StaticVariables::iTotalCoins() + coins);
  Log::Info("follow reward: " + std::to_string(coins) + " coins (Sharing)");
  ShowToast("Your reward " + std::to_string(coins) + " Coins");
}
