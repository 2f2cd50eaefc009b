#pragma once
// The full-screen fade overlay drawn above every page and every scene. Created once, in the
// start-up scene; it keeps its object across scene loads, and 0.25 s after it first starts it
// loads "MenuScene" unless AdManager exists (its start-up flow then loads the menu, once). It also carries the level and rifle description tables of the level page and
// the upgrade page.
//
// Instance is set when created and cleared when its object is destroyed; callers test it.
#include <vector>

#include "core/Component.h"
#include "menu/GunDetails.h"
#include "menu/LevelDetails.h"
#include "tween/Tween.h"

namespace eng::ui {
class Image;
}

class CommonUIHandler : public eng::Component {
 public:
  static CommonUIHandler* Instance;

  eng::ui::Image* _img = nullptr;  // the overlay; only its opacity changes
  float alphaVal = 1.f;
  std::vector<GunDetails> _gunDetails;      // by rifle number - 1
  std::vector<LevelDetails> _levelDetails;  // by level number - 1

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // The screen goes dark (towards 1) or the page shows (towards 0), over 0.25 s, linear.
  void FadeIn();
  void FadeOut();
  void OnValueChange(float valChange);
  void LoadNextScene();

 private:
  eng::TweenId fade_ = 0;
};

// Adds the "CommonUIHandler" section (overlay opacity) to the automation driver's dump.
void RegisterCommonUIHandlerDump();
