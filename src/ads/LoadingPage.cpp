/*
 * Runs the loading screen in two stages. A delayed operation starts a routine that begins the
 * background load and keeps its task in _async; from then on each frame reads that task's progress
 * into the bar, the percentage and the dots. While _async is null the frame update does nothing,
 * so the texts stay as OnFirstFrame left them.
 */
#include "ads/LoadingPage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "audio/AudioListener.h"
#include "core/BackgroundTask.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

void LoadingPage::OnCreated() {
  eng::AudioListener::SetVolume(0.f);
  // OnFirstFrame schedules the operation by this name, so the two strings must match.
  DefineOperation("RequestToLoadNextScene", [this] { RequestToLoadNextScene(); });
}

void LoadingPage::OnFirstFrame() {
  CallLater("RequestToLoadNextScene", kStartDelay);
  if (_ProgressBarSlider) _ProgressBarSlider->SetFillAmount(0.f);
  if (txt_LoadingPercentage) txt_LoadingPercentage->text = "0 %";
}

void LoadingPage::RequestToLoadNextScene() { StartRoutine(LoadNextScene()); }

eng::Routine LoadingPage::LoadNextScene() {
  const std::string scene = StaticVariables::str_SceneToLoad;
  if (scene.empty()) {
    eng::Log::Warning("loading page: no scene to load");
    co_return;
  }
  _async = eng::SceneLoader::LoadSceneInBackground(scene);
  // A load that could not start leaves _async null, and the page stays idle.
  if (!_async) co_return;
  co_await eng::WaitFor(_async);
}

// Progress 0.45 gives a fill of 0.55 and "55 %"; from 0.9 up the clamp holds it at "100 %". The
// small addend keeps a float product just under a whole number, such as 54.99999, from truncating
// to 54.
std::string LoadingPage::PercentageText(float progress) {
  const float fill = std::clamp(progress + 0.1f, 0.f, 1.f);
  return "Loading Maps....." + std::to_string(static_cast<int>(fill * 100.f + 1e-4f)) + " %";
}

bool LoadingPage::AdvanceDots(float dt) {
  timer += dt;
  if (timer < kDotSeconds) return false;
  // Reset to zero rather than reduced by the step, so a long frame of 0.25 s moves the dots once,
  // not twice.
  timer = 0.f;
  // `length` is the number of dots now showing; after three the text starts again with none.
  switch (length) {
    case 0: _str = "Loading."; ++length; break;
    case 1: _str = "Loading.."; ++length; break;
    case 2: _str = "Loading..."; ++length; break;
    default: _str = "Loading"; length = 0; break;
  }
  if (txt_Loading) txt_Loading->text = _str;
  return true;
}

void LoadingPage::OnFrame() {
  if (!_async) return;
  const float progress = _async->progress();
  if (_ProgressBarSlider) _ProgressBarSlider->SetFillAmount(progress + 0.1f);
  if (txt_LoadingPercentage) txt_LoadingPercentage->text = PercentageText(progress);
  AdvanceDots(eng::GameTime::frameTime());
}

void RegisterLoadingPageDump() {
  eng::StateDump::Register("LoadingPage", [] {
    nlohmann::json j;
    LoadingPage* p = eng::FindFirst<LoadingPage>();
    j["present"] = p != nullptr;
    if (!p) return j;
    j["loading"] = p->_async != nullptr;
    j["progress"] = p->_async ? p->_async->progress() : 0.f;
    j["fill"] = p->_ProgressBarSlider ? p->_ProgressBarSlider->fillAmount() : 0.f;
    j["percentage"] = p->txt_LoadingPercentage ? p->txt_LoadingPercentage->text : "";
    j["text"] = p->_str;
    j["length"] = p->length;
    return j;
  });
}
