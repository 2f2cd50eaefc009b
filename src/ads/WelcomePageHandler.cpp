/*
 * Shows the first-run page and passes the player on to the menu. Accept and Claim both finish
 * through Close, which hides the page and asks AdManager to load the first scene; closing the app
 * requests a quit instead. Only Accept stores the preference, so claiming the gift alone does not
 * mark the page as done. The terms and privacy buttons go to AdManager and leave the page open.
 */
#include "ads/WelcomePageHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/RewardCallbacksHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"
#include "ui/Button.h"

WelcomePageHandler* WelcomePageHandler::instance = GameStatic(&instance, "WelcomePageHandler::instance", nullptr);

void WelcomePageHandler::OnCreated() {
  instance = this;
  sceneObject().SetActive(false);
}

void WelcomePageHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

bool WelcomePageHandler::isOpen() const { return sceneObject().selfActive(); }

void WelcomePageHandler::Open() {
  eng::Log::Error("----------- welcomegift open");
  sceneObject().SetActive(true);
  if (!PopUp) return;
  // MoveFrom slides the panel from the offset to where it stands at the start. A slide cut short
  // is therefore stopped and the panel put back at zero first, or it would come to rest off its
  // place.
  eng::Tween::Stop(PopUp);
  PopUp->transform().SetLocalPosition({0, 0, 0});
  eng::Tween::MoveFrom(PopUp, {0, kSlideFromY, 0},
                       eng::TweenArgs().Time(kSlideSeconds).Ease(eng::EaseType::Spring).Local(true));
}

void WelcomePageHandler::Close() {
  if (PopUp) eng::Tween::Stop(PopUp);
  sceneObject().SetActive(false);
  if (AdManager::instance)
    AdManager::instance->LoadFirstScene();
  else
    eng::Log::Warning("welcome page: no AdManager to go on to the menu");
}

void WelcomePageHandler::Acceptbuttonclicked() {
  // Stored before Close, because Close already starts the move to the next scene.
  eng::Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
  Close();
}

void WelcomePageHandler::claimBtnClick() {
  // Without an AdManager the reward counts as 0: nothing is paid, but the page still closes.
  const int reward = AdManager::instance ? AdManager::instance->WelcomeGiftReward : 0;
  if (reward > 0) {
    // The gift's own page thanks the player: no coin-claim pop-up.
    if (RewardCallbacksHandler::instance)
      RewardCallbacksHandler::instance->AddCoins(reward, RewardDescType::WelcomeGift, RewardType::WelcomeGift);
    else
      AddToTotalCoins(reward);
    eng::Log::Info("welcome gift: " + std::to_string(reward) + " coins");
  }
  // Open does not switch the button on again, so it stays off if this same page is shown later.
  if (ClaimBtn) ClaimBtn->interactable = false;
  Close();
}

void WelcomePageHandler::Closeappclicked() {
  // The event is optional and runs before the quit is requested.
  if (AdManager::instance && AdManager::instance->links.closeAppEvent) AdManager::instance->links.closeAppEvent();
  // The task goes to the back and ends: here the program ends.
  eng::Log::Info("welcome page: the player closed the game");
  eng::Engine::Get().RequestQuit();
}

void WelcomePageHandler::Termsbuttonclicked() {
  if (AdManager::instance) AdManager::instance->Termsofserviceuttonfunction();
}

void WelcomePageHandler::Privacypolicyclicked() {
  if (AdManager::instance) AdManager::instance->Privacypolicybuttonfunction();
}

void RegisterWelcomePageDump() {
  eng::StateDump::Register("WelcomePageHandler", [] {
    nlohmann::json j;
    WelcomePageHandler* w = WelcomePageHandler::instance;
    j["instance"] = w != nullptr;
    if (!w) return j;
    j["open"] = w->isOpen();
    // A missing button is reported as not interactable.
    j["claimInteractable"] = w->ClaimBtn != nullptr && w->ClaimBtn->interactable;
    j["accepted"] = eng::Preferences::GetString(AdManager::kWelcomeGiftKey, "") == "true";
    return j;
  });
}
