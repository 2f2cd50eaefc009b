#pragma once
// The first-run welcome page of the shared pop-up canvas: the terms and privacy links, Accept
// (stores "IsGotWelcomeGift" and goes on to the menu), Claim (pays the welcome gift once; the page
// comes back until Accept), and Close app. Every close hands back to AdManager::LoadFirstScene.
//
// `instance` is set when created and cleared when destroyed; the page hides itself when created.
#include "core/Component.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

class WelcomePageHandler : public eng::Component {
 public:
  static WelcomePageHandler* instance;

  static constexpr float kSlideSeconds = 0.4f;
  static constexpr float kSlideFromY = 1000.f;

  eng::SceneObject* PopUp = nullptr;     // the panel that slides in
  eng::ui::Button* ClaimBtn = nullptr;   // off once the gift is paid
  eng::ui::Text* Desc = nullptr;         // the scene's text; not written here

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  void Close();
  void Acceptbuttonclicked();
  void claimBtnClick();
  void Closeappclicked();
  void Termsbuttonclicked();
  void Privacypolicyclicked();

  bool isOpen() const;
};

// Adds the "WelcomePageHandler" section to the automation driver's dump.
void RegisterWelcomePageDump();
