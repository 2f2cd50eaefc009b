#pragma once
// A pre-fail page of the shared canvas, for pages outside the mission scene: it reports itself
// (PreLF), offers to continue, and its close button (popping in 0.5 s after the panel) goes on to
// the level-fail page, LevelFailSample. The mission scene has its own pre-fail page.
//
// `instance` is set when created and cleared when destroyed; the page hides itself when created.
#include "core/Component.h"

namespace eng::ui {
class Text;
}

class PreLFPage : public eng::Component {
 public:
  static PreLFPage* instance;

  static constexpr float kCloseDelaySeconds = 0.5f;
  static constexpr const char* kContinueText = "Click To Continue To Resume.";

  eng::SceneObject* PopUp = nullptr;
  eng::SceneObject* CloseBtn = nullptr;
  eng::ui::Text* Desc = nullptr;
  eng::SceneObject* WatchToContinueBtn = nullptr;
  eng::SceneObject* ResumeAlwaysBtn = nullptr;
  eng::SceneObject* ContinueBtn = nullptr;

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  // Hides the page and opens the level-fail page.
  void Close();
  void WatchVideoBtnClick();
  void ContinueBtnClick();

  bool isOpen() const;
};

// Adds the "PreLFPage" section to the automation driver's dump.
void RegisterPreLFPageDump();
