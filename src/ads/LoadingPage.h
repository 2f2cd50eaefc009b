#pragma once
// The page of "LoadingScene": two seconds after it starts it loads StaticVariables::str_SceneToLoad
// in the background (nothing when that is empty) and, while the load runs, fills the bar with the
// load's progress + 0.1, writes "Loading Maps....." and the bar's percentage, and cycles the dots
// of "Loading" every 0.1 s. It silences the listener when created; the menu and the sound setting
// raise it again.
#include <memory>
#include <string>

#include "core/Component.h"

namespace eng {
class BackgroundTask;
}
namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class LoadingPage : public eng::Component {
 public:
  static constexpr float kStartDelay = 2.f;
  static constexpr float kDotSeconds = 0.1f;

  std::shared_ptr<eng::BackgroundTask> _async;  // null until the load starts
  eng::ui::Image* _ProgressBarSlider = nullptr;
  eng::ui::Text* txt_LoadingPercentage = nullptr;
  eng::ui::Text* txt_Loading = nullptr;
  int32_t length = 0;
  std::string _str = "Loading";
  float timer = 0.f;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void RequestToLoadNextScene();
  eng::Routine LoadNextScene();

  // The percentage text for a load progress: the bar's clamped fill x 100, truncated.
  static std::string PercentageText(float progress);
  // Advances the dots by `dt` seconds; true when the text changed.
  bool AdvanceDots(float dt);
};

// Adds the "LoadingPage" section to the automation driver's dump.
void RegisterLoadingPageDump();
