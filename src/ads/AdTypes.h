#pragma once
// The shared enumerations and continuations of the ad and reward layer. Values are fixed: pages
// are reported by number to the analytics services.
#include <cstdint>
#include <functional>
#include <string_view>

// The page reported to AdManager::RunActions.
enum class PageType : int32_t {
  Menu = 0,
  LvlSelection = 1,
  Upgrade = 2,
  InGame = 3,
  LC = 4,  // mission-complete page left
  LF = 5,  // mission-fail page left
  PreLF = 6,
  PLFToLF = 7,
  PLFToGame = 8,
  PauseReset = 9,
  LCPage = 10,  // mission-complete page shown
  LFPage = 11,  // mission-fail page shown
};
std::string_view PageTypeName(PageType p);  // "" for a value that is no member

// What a rewarded video pays; decides whether the coin-claim pop-up shows.
enum class RewardType : int32_t {
  WelcomeGift = 0,
  Coins = 1,
  DoubleCoins = 2,
  Resume = 3,
  WatchVideoAgain = 4,
  fullNitro = 5,
};
std::string_view RewardTypeName(RewardType t);

// Why a reward was paid; picks the thank-you line of the coin-claim pop-up.
enum class RewardDescType : int32_t {
  WelcomeGift = 0,
  WatchVideo = 1,
  Sharing = 2,
  Rating = 3,
  Notification = 4,
  Other = 5,
};
std::string_view RewardDescTypeName(RewardDescType t);

// The kind of game; picks the promotion feed file on the configuration host.
enum class GameCategory : int32_t {
  Driving = 0,
  Simulation = 1,
  Action = 2,
  Racing = 3,
  Casual = 4,
  Tapping = 5,
  Match3 = 6,
  Other = 7,
};
// The feed file of a category ("Action.xml"); "" for a value that is no member.
std::string_view GameCategoryFileName(GameCategory c);

// The screen orientation the game is laid out for; picks the feed's menu-ad element.
enum class GameResolution : int32_t { LandScape = 0, Portrait = 1 };

// Ad network codes of the rotation lists. 0 is skipped by the rotation; any code not listed here
// (1 in the built-in lists) spends its turn showing nothing.
namespace AdNetworkCode {
inline constexpr int None = 0;
inline constexpr int AdMob = 2;
inline constexpr int EngineAds = 3;
inline constexpr int AudienceNetwork = 4;
}  // namespace AdNetworkCode
// "AdMob", "EngineAds", "Audience Network", "none" for 0, "not active" for any other code.
std::string_view AdNetworkName(int code);

// true: the video was watched to its reward.
using RewardVideoCallback = std::function<void(bool result)>;
using RatePopupCallback = std::function<void()>;
using UpgradeUnlockCallback = std::function<void()>;
