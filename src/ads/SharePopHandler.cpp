/*
 * Runs the share pop-up from opening to reward. Open fills in the text and starts the panel and
 * close button motions; ShareClick asks AdManager to share and, if that succeeds, records it and
 * starts the delayed payment. All paths out of ShareClick end in Close, which hides the object.
 */
#include "ads/SharePopHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PopUpMotion.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "ui/Text.h"

SharePopHandler* SharePopHandler::instance = GameStatic(&instance, "SharePopHandler::instance", nullptr);

void SharePopHandler::OnCreated() {
  instance = this;
  sceneObject().SetActive(false);
}

void SharePopHandler::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

bool SharePopHandler::isOpen() const { return sceneObject().selfActive(); }

void SharePopHandler::Open() {
  sceneObject().SetActive(true);
  // An empty ShareDesc leaves the text already in the scene.
  if (Desc && AdManager::instance && !AdManager::instance->ShareDesc.empty()) Desc->text = AdManager::instance->ShareDesc;
  popup_motion::SlideIn(PopUp);
  popup_motion::PopIn(CloseBtn, kCloseDelaySeconds, false);
}

void SharePopHandler::Close() {
  // The player may close while the panel is still sliding in.
  if (PopUp) eng::Tween::Stop(PopUp);
  sceneObject().SetActive(false);
}

void SharePopHandler::ShareClick() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    eng::Log::Warning("share pop-up: no AdManager; nothing shared");
    Close();
    return;
  }
  if (ads->FacebookShare(0)) {
    eng::Preferences::SetString(AdManager::kIsFBSharedKey, "true");
    // The delay is started on AdManager because Close hides this object straight afterwards.
    if (ads->ShareCoins > 0) ads->StartAddCoinsWithDelay(kPayAfterSeconds, ads->ShareCoins, RewardDescType::Sharing);
  }
  Close();
}

void RegisterSharePopDump() {
  eng::StateDump::Register("SharePopHandler", [] {
    nlohmann::json j;
    SharePopHandler* s = SharePopHandler::instance;
    j["instance"] = s != nullptr;
    j["IsFBShared"] = eng::Preferences::GetString(AdManager::kIsFBSharedKey, "false");
    // The stored flag is written above this return, so the dump has it even without a pop-up.
    if (!s) return j;
    j["open"] = s->isOpen();
    j["Desc"] = s->Desc ? s->Desc->text : "";
    j["closeScale"] = s->CloseBtn ? s->CloseBtn->transform().localScale().x : 0.f;
    return j;
  });
}
