/*
 * Keeps one overlay image's opacity in step with alphaVal and starts the first menu load. Fades
 * run as value tweens whose steps go through OnValueChange, which stores the value and paints it.
 * The first frame publishes Instance, applies the starting opacity and schedules the load.
 */
#include "menu/CommonUIHandler.h"

#include "ads/AdManager.h"
#include "core/Log.h"

#include <nlohmann/json.hpp>

#include "core/Engine.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "state/GameStatics.h"
#include "ui/Image.h"

CommonUIHandler* CommonUIHandler::Instance = GameStatic(&Instance, "CommonUIHandler::Instance", nullptr);

namespace {
constexpr float kFadeSeconds = 0.25f;
constexpr const char* kMenuScene = "MenuScene";
}  // namespace

void CommonUIHandler::OnCreated() {
  // The name must match the one CallLater uses in OnFirstFrame.
  DefineOperation("LoadNextScene", [this] { LoadNextScene(); });
}

void CommonUIHandler::OnFirstFrame() {
  Instance = this;
  eng::KeepAcrossLoads(&sceneObject());
  OnValueChange(alphaVal);
  CallLater("LoadNextScene", 0.25f);
}

void CommonUIHandler::OnDestroyed() {
  // Clears the pointer only while it still names this object, so a newer instance stays reachable.
  if (Instance == this) Instance = nullptr;
}

void CommonUIHandler::FadeIn() {
  // Two live fades would both write alphaVal, so the old one stops first. The new one starts from
  // the opacity reached: interrupted at 0.4, it goes from 0.4 to 1.
  eng::Tween::Stop(fade_);
  fade_ = eng::Tween::ValueTo(&sceneObject(), alphaVal, 1.f,
                              eng::TweenArgs().Time(kFadeSeconds).Ease(eng::EaseType::Linear),
                              [this](float v) { OnValueChange(v); });
}

void CommonUIHandler::FadeOut() {
  eng::Tween::Stop(fade_);
  fade_ = eng::Tween::ValueTo(&sceneObject(), alphaVal, 0.f,
                              eng::TweenArgs().Time(kFadeSeconds).Ease(eng::EaseType::Linear),
                              [this](float v) { OnValueChange(v); });
}

void CommonUIHandler::OnValueChange(float valChange) {
  alphaVal = valChange;
  if (_img) _img->color.w = valChange;
}

void CommonUIHandler::LoadNextScene() {
  // The start-up flow loads the menu once, when the configuration or the welcome page allow.
  if (AdManager::instance) {
    eng::Log::Info("CommonUIHandler: the menu is AdManager's to open");
    return;
  }
  eng::SceneLoader::LoadScene(kMenuScene);
}

void RegisterCommonUIHandlerDump() {
  eng::StateDump::Register("CommonUIHandler", [] {
    nlohmann::json j;
    CommonUIHandler* c = CommonUIHandler::Instance;
    j["Instance"] = c != nullptr;
    if (!c) return j;
    j["alphaVal"] = c->alphaVal;
    j["gunDetails"] = c->_gunDetails.size();
    j["levelDetails"] = c->_levelDetails.size();
    return j;
  });
}
