#pragma once
// The device's back key: to the exit page of the web-view plug-in when it can be used (online or
// a page already up, the exit page's address known, the in-game pop-up closed), else to the
// in-game exit pop-up, which it opens and closes. Examined once per frame; acts on the frame the
// key goes down (Escape, or the phone's back key, which the input knows as "back").
#include "core/Component.h"

namespace eng {
class SceneObject;
}

class ExitPopHandler : public eng::Component {
 public:
  static ExitPopHandler* instance;
  static constexpr float kSlideFromY = 1000.f;
  static constexpr float kSlideSeconds = 0.4f;
  static constexpr float kButtonSeconds = 0.5f;
  static constexpr float kYesDelay = 0.4f;
  static constexpr float kNoDelay = 0.5f;

  eng::SceneObject* ExitInNoNet = nullptr;  // the in-game exit pop-up
  eng::SceneObject* PopUp = nullptr;        // its panel
  eng::SceneObject* YesBtn = nullptr;
  eng::SceneObject* NoBtn = nullptr;
  bool isNativeExtiOpened = false;

  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

  // What one press of the back key does.
  void BackKeyPressed();
  void NoClick();
  void YesClick();

 private:
  void OpenPopUp();
};

// The `ExitPopHandler` dump section.
void RegisterExitPopHandlerDump();
