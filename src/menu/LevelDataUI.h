#pragma once
// One level button of the level page. The button's own image is its touch area: while the level
// is above the highest unlocked level the button shows its lock and that image stops taking
// touches, so a locked level cannot be pressed at all. An unlocked button shows its unlock and
// selected marks.
//
// A press on an unlocked level selects it (refreshing the button selected before), shows its
// details through MenuHandler, and 0.5 s later starts it, whatever the menu is doing by then:
// the start is a delayed call, so it runs even if the page has closed meanwhile.
#include <cstdint>

#include "core/Component.h"

namespace eng {
class SceneObject;
}
namespace eng::ui {
class Text;
}

class LevelDataUI : public eng::Component {
 public:
  int32_t iLevelNo = 1;
  bool isLocked = false;
  eng::ui::Text* _LevelTitle1 = nullptr;
  eng::ui::Text* _LevelTitle2 = nullptr;
  eng::SceneObject* LockImg = nullptr;
  eng::SceneObject* UnlockImg = nullptr;
  eng::SceneObject* SelectedImg = nullptr;

  void OnCreated() override;
  // Each time the button becomes active it refreshes itself 0.05 s later.
  void OnEnabled() override;

  // Locks or unlocks the button by the stored highest unlocked level.
  void SetLockValues();
  void OnSetSelectedLevel();
  // The press handler.
  void OnButton();
  // Starts the stored level (MenuHandler::OnPlayClick).
  void gotoGame();
};

// Adds the "LevelSelection" section to the automation driver's dump: the difficulty word, the
// selected and highest unlocked level, each button's locked flag, the details texts and the scene
// the loading screen will load.
void RegisterLevelSelectionDump();
