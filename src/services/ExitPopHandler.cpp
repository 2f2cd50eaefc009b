/*
 * Routes the back key either to the web view or to an in-game exit pop-up. OnFrame watches for the
 * key and BackKeyPressed decides, with isNativeExtiOpened as the shared state: OpenPopUp sets it
 * and NoClick clears it, so a second press closes the pop-up. YesClick leaves the app through the
 * native activity.
 */
#include "services/ExitPopHandler.h"

#include "ads/AdManager.h"
#include "bridge/NativeBridge.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "services/WebViewController.h"
#include "state/GameStatics.h"
#include "tween/Tween.h"

ExitPopHandler* ExitPopHandler::instance = GameStatic(&instance, "ExitPopHandler::instance", nullptr);

void ExitPopHandler::OnCreated() {
  instance = this;
  if (ExitInNoNet) ExitInNoNet->SetActive(false);
}

void ExitPopHandler::OnDestroyed() {
  // A newer handler may already have put itself in `instance`; the check keeps this one from
  // clearing it.
  if (instance == this) instance = nullptr;
}

void ExitPopHandler::OnFrame() {
  if (eng::Input::KeyPressed(eng::KeyId::Escape)) BackKeyPressed();
}

void ExitPopHandler::BackKeyPressed() {
  AdManager* ads = AdManager::instance;
  WebViewController* web = WebViewController::instance;
  const bool online = ads && ads->isWifi_OR_Data_Availble();
  const bool pageUp = web && (web->showWebView || web->showExitView);
  const bool haveExitPage = ads && !ads->ExitLink.empty();
  // The pop-up, once open, takes precedence over the web view. A page already showing gets the key
  // even offline, but an empty ExitLink sends the press to the pop-up in either case.
  if (web && (online || pageUp) && !isNativeExtiOpened && haveExitPage) {
    web->BackPressedAction();
    return;
  }
  if (isNativeExtiOpened) {
    NoClick();
    return;
  }
  OpenPopUp();
}

void ExitPopHandler::OpenPopUp() {
  if (ExitInNoNet) ExitInNoNet->SetActive(true);
  if (PopUp) {
    // MoveFrom ends at the panel's current position, so a running tween is stopped and the panel
    // centred first; otherwise reopening in mid-slide would settle it off centre. The buttons'
    // scale is restored below for the same reason.
    eng::Tween::Stop(PopUp);
    PopUp->transform().SetLocalPosition({0, 0, 0});
    eng::Tween::MoveFrom(PopUp, {0, kSlideFromY, 0},
                         eng::TweenArgs().Time(kSlideSeconds).Ease(eng::EaseType::Spring).Local(true));
  }
  const std::pair<eng::SceneObject*, float> buttons[] = {{YesBtn, kYesDelay}, {NoBtn, kNoDelay}};
  for (auto [b, delay] : buttons) {
    if (!b) continue;
    eng::Tween::Stop(b);
    b->transform().SetLocalScale(eng::Vec3(1.f));
  }
  // The Yes button starts to grow at 0.4 s, just as the slide's time ends, and No follows 0.1 s
  // later.
  for (auto [b, delay] : buttons)
    if (b)
      eng::Tween::ScaleFrom(b, eng::Vec3(0.f),
                            eng::TweenArgs().Time(kButtonSeconds).Delay(delay).Ease(eng::EaseType::Spring));
  isNativeExtiOpened = true;
}

void ExitPopHandler::NoClick() {
  if (ExitInNoNet) ExitInNoNet->SetActive(false);
  isNativeExtiOpened = false;
}

void ExitPopHandler::YesClick() {
  eng::bridge::NativeActivity& activity = eng::bridge::NativeBridge::Get().CurrentActivity();
  // Passing true lets Android send the task to the background even if this activity is not its
  // root.
  activity.MoveTaskToBack(true);
  activity.Finish();
}

void RegisterExitPopHandlerDump() {
  eng::StateDump::Register("ExitPopHandler", [] {
    nlohmann::json j;
    // The instance is looked up when the dump runs, not at registration, so a handler created or
    // destroyed later is reported correctly.
    ExitPopHandler* h = ExitPopHandler::instance;
    j["exists"] = h != nullptr;
    if (h) {
      j["isNativeExtiOpened"] = h->isNativeExtiOpened;
      j["popUpShown"] = h->ExitInNoNet && h->ExitInNoNet->activeInTree();
    }
    return j;
  });
}
