// Following the maker's pages: FBLike, YoutubeSubscribe, TwitterFollow, InstagramFollow.
#include <string>

#include "ads/AdManager.h"
#include "ads/PromoLink.h"
#include "core/Log.h"
#include "prefs/Preferences.h"

using eng::Log;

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
  if (rewardCoins > 0) StartAddCoinsWithDelay(kPayAfterReturnSeconds, rewardCoins, RewardDescType::Sharing);
}
