/*
 * Maps the ad layer's enumeration values and network codes to fixed text, one switch per type and
 * with no shared state. The results view string literals, which live as long as the program, so a
 * caller may keep them without copying.
 */
#include "ads/AdTypes.h"

// The switch has no default, so a compiler that checks enumeration switches can point out a new
// member that was not given a name.
std::string_view PageTypeName(PageType p) {
  switch (p) {
    case PageType::Menu: return "Menu";
    case PageType::LvlSelection: return "LvlSelection";
    case PageType::Upgrade: return "Upgrade";
    case PageType::InGame: return "InGame";
    case PageType::LC: return "LC";
    case PageType::LF: return "LF";
    case PageType::PreLF: return "PreLF";
    case PageType::PLFToLF: return "PLFToLF";
    case PageType::PLFToGame: return "PLFToGame";
    case PageType::PauseReset: return "PauseReset";
    case PageType::LCPage: return "LCPage";
    case PageType::LFPage: return "LFPage";
  }
  // Reached when a number outside the members was cast to PageType, such as 12. Without this
  // return the function would run off its end, which is undefined behaviour.
  return "";
}

std::string_view RewardTypeName(RewardType t) {
  switch (t) {
    case RewardType::WelcomeGift: return "WelcomeGift";
    case RewardType::Coins: return "Coins";
    case RewardType::DoubleCoins: return "DoubleCoins";
    case RewardType::Resume: return "Resume";
    case RewardType::WatchVideoAgain: return "WatchVideoAgain";
    case RewardType::fullNitro: return "fullNitro";
  }
  return "";
}

std::string_view RewardDescTypeName(RewardDescType t) {
  switch (t) {
    case RewardDescType::WelcomeGift: return "WelcomeGift";
    case RewardDescType::WatchVideo: return "WatchVideo";
    case RewardDescType::Sharing: return "Sharing";
    case RewardDescType::Rating: return "Rating";
    case RewardDescType::Notification: return "Notification";
    case RewardDescType::Other: return "Other";
  }
  return "";
}

std::string_view GameCategoryFileName(GameCategory c) {
  switch (c) {
    case GameCategory::Driving: return "Driving.xml";
    case GameCategory::Simulation: return "Simulation.xml";
    case GameCategory::Action: return "Action.xml";
    case GameCategory::Racing: return "Racing.xml";
    case GameCategory::Casual: return "Casual.xml";
    case GameCategory::Tapping: return "Tapping.xml";
    case GameCategory::Match3: return "Match3.xml";
    // The file name differs from the member name here, so the feed file cannot be built by adding
    // ".xml" to the member.
    case GameCategory::Other: return "Innovative.xml";
  }
  return "";
}

// Takes a plain int because rotation lists may hold codes without a constant: 1 gives "not
// active", while 0 has its own name, "none".
std::string_view AdNetworkName(int code) {
  switch (code) {
    case AdNetworkCode::None: return "none";
    case AdNetworkCode::AdMob: return "AdMob";
    case AdNetworkCode::EngineAds: return "EngineAds";
    case AdNetworkCode::AudienceNetwork: return "Audience Network";
    default: return "not active";
  }
}
