/*
 * Shows the coin-claim pop-up with its thank-you line and amount, and lets the player watch
 * another video for more coins. The scene object's active flag is the open state: Open sets it,
 * Close clears it and isOpen reads it. WatchVideoClick hands AdManager a callback that pays the
 * coins and closes the pop-up once the video was watched.
 */
#include "ads/CoinsClaimPopHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PopUpMotion.h"
#include "ads/RewardCallbacksHandler.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

CoinsClaimPopHandler* CoinsClaimPopHandler::instance = GameStatic(&instance, "CoinsClaimPopHandler::instance", nullptr);

void CoinsClaimPopHandler::OnCreated() {
  // Registered before the object is hidden, so that callers can reach the closed pop-up and open
  // it.
  instance = this;
  sceneObject().SetActive(false);
}

void CoinsClaimPopHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

bool CoinsClaimPopHandler::isOpen() const { return sceneObject().selfActive(); }

// An empty string and nullptr differ: Notification and Other blank the line, while WelcomeGift
// gives nullptr and Open then leaves the text in Desc as it was.
const char* CoinsClaimPopHandler::ThankYouLine(RewardDescType reason) {
  switch (reason) {
    case RewardDescType::WatchVideo:
      return "Thank you for Watching!";
    case RewardDescType::Sharing:
      return "Thank you for Sharing!";
    case RewardDescType::Rating:
      return "Thank you for Rating!";
    case RewardDescType::Notification:
    case RewardDescType::Other:
      return "";
    default:
      return nullptr;
  }
}

void CoinsClaimPopHandler::Open(int Coins, RewardDescType rewardType) {
  sceneObject().SetActive(true);
  if (Desc) {
    if (const char* line = ThankYouLine(rewardType)) Desc->text = line;
  }
  if (RewardDesc) RewardDesc->text = "Your reward " + std::to_string(Coins) + " Coins";
  popup_motion::SlideIn(PopUp);
  popup_motion::PopIn(CloseBtn, kCloseDelaySeconds, true);
}

void CoinsClaimPopHandler::Close() {
  // Stops the motion of PopUp first, so it does not go on running for a closed pop-up.
  if (PopUp) eng::Tween::Stop(PopUp);
  sceneObject().SetActive(false);
}

void CoinsClaimPopHandler::WatchVideoClick() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    eng::Log::Warning("coin-claim pop-up: no AdManager; no video");
    return;
  }
  // The pop-up lives as long as the process; it is looked up again when the video ends.
  ads->ShowRewardVideoWithCallback([](bool watched) {
    // An unwatched video pays nothing and leaves the pop-up open.
    if (!watched) return;
    AdManager* a = AdManager::instance;
    // The amount is read when the video ends, not at the click, and is 0 if AdManager is gone by
    // then.
    const int coins = a ? a->RewardToWatchAnotherVideo : 0;
    if (RewardCallbacksHandler::instance)
      RewardCallbacksHandler::instance->AddCoins(coins, RewardDescType::WatchVideo, RewardType::WatchVideoAgain);
    else
      AddToTotalCoins(coins);
    if (a) a->ShowToast(std::to_string(coins) + " coins added successfully");
    if (CoinsClaimPopHandler::instance) CoinsClaimPopHandler::instance->Close();
    if (a) a->ShowToast(std::to_string(coins) + " Coins added successfully");
  });
}

void RegisterCoinsClaimPopDump() {
  eng::StateDump::Register("CoinsClaimPopHandler", [] {
    nlohmann::json j;
    CoinsClaimPopHandler* c = CoinsClaimPopHandler::instance;
    j["instance"] = c != nullptr;
    if (!c) return j;
    j["open"] = c->isOpen();
    j["Desc"] = c->Desc ? c->Desc->text : "";
    j["RewardDesc"] = c->RewardDesc ? c->RewardDesc->text : "";
    j["closeScale"] = c->CloseBtn ? c->CloseBtn->transform().localScale().x : 0.f;
    return j;
  });
}
