#pragma once
// The menu scene's page controller. It shows one page at a time (main menu, upgrade page, level
// selection, settings pop-up, daily bonus pop-up), takes every button press of those pages by
// name in OnButtonClick, acts on it by the game state (StaticVariables::mGameState), opens and
// closes pages through timed routines with fixed delays, reports each opened page to AdManager
// and keeps the auxiliary buttons in step with the page.
//
// Every transition sets the state to None first, and a page's buttons act only while the state
// names that page, so a press during a transition does nothing but the button sound.
//
// Instance is set when created, taken when enabled if empty, cleared when disabled. Scene fields
// are set by the scene builder; a missing one is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Routine.h"

namespace eng {
class SceneObject;
}
namespace eng::ui {
class Image;
class Text;
class LayoutRect;
class ScrollView;
}  // namespace eng::ui

class MenuHandler : public eng::Component {
 public:
  static MenuHandler* Instance;
  // The difficulty word of the last level shown on the level page; "Easy" at program start. The
  // mission's task pop-up shows it.
  static std::string status;

  // --- Scene fields
  eng::ui::Image* pagesbg = nullptr;
  eng::ui::Image* upgradebg = nullptr;
  eng::ui::Image* gunbg = nullptr;
  eng::SceneObject* spr_SignIn = nullptr;
  eng::SceneObject* spr_SignOut = nullptr;
  eng::ui::Text* Sound_text = nullptr;
  eng::SceneObject* obj_Menu = nullptr;            // carries a MenuAnimationHandler
  eng::SceneObject* obj_Settings = nullptr;        // carries a PopUpAnimationHandler
  eng::SceneObject* obj_Upgrades = nullptr;        // carries the UpgradesHandler
  eng::SceneObject* obj_LevelSelection = nullptr;
  eng::SceneObject* obj_DailyBonus = nullptr;      // PopUpAnimationHandler + DailyBonusUIHandler
  eng::SceneObject* btn_Rate = nullptr;
  eng::SceneObject* obj_PlusButton = nullptr;      // its parent carries a ButtonClickAnimation
  eng::SceneObject* obj_PlusGemButton = nullptr;   // its parent carries a ButtonClickAnimation
  eng::SceneObject* obj_WatchEarn = nullptr;

  // --- Level selection fields
  std::vector<eng::SceneObject*> obj_Levels;  // level buttons in level order (LevelDataUI each)
  eng::ui::LayoutRect* _contentRect = nullptr;
  eng::ui::ScrollView* _scrRect = nullptr;
  eng::ui::Text* txt_LevelTitle = nullptr;
  eng::ui::Text* txt_lvlDes = nullptr;
  eng::ui::Text* txt_RewardVal = nullptr;
  eng::ui::Text* txt_ReqBulletVal = nullptr;
  eng::ui::Text* txt_Difficulty = nullptr;

  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  // --- Pages (each a timed routine that waits `delay` first)
  eng::Routine ShowMenuPage(float delay);
  eng::Routine CloseMenuPage(float delay);
  eng::Routine ShowUpgradePage(float delay);
  eng::Routine CloseUpgradePage(float delay);
  eng::Routine ShowLevelSelectionPage(float delay);
  eng::Routine CloseLevelSelectionPage(float delay);
  eng::Routine ShowSettingsPage(float delay);
  eng::Routine CloseSettingsPage(float delay);
  eng::Routine ShowDailyBonusPage(float delay);
  eng::Routine CloseDailyBonusPage(float delay);

  // --- Buttons
  void OnButtonClick(const std::string& _btnName);
  void backfromupgrade();
  void watchandearn();
  void Termsbuttonclicked();
  void Privacypolicyclicked();
  void checkForSoundButtons();
  void CheckSignInState();
  void OnSignedInResponse();
  void OnSignedOutResponse();
  void SetSocialButtonVisibility();
  void SetPlusButtonState(bool Visibility);
  void SetFree500ButtonState(bool Visibility);

  // --- Level selection (MenuHandlerLevels.cpp)
  void SetCanvasPosition();
  void OnLevelClick();
  void OnResetOldLevelPage(int no);
  void OnPlayClick();
  // The scene of a level by the four lists; "" when none holds it.
  static std::string SceneForLevel(int level);
  // The reward figure shown for a level: min(level x 500, 5000).
  static int RewardFigure(int level);
  // "Easy" (difference <= 0), "Medium" (1..20), "Difficult" (above 20).
  static std::string DifficultyOf(int reqFireRate, int selectedGun);

 private:
  // ChangeFieldOfView(isMenu) on the scene's one CameraAspectRatioModifier, when there is one.
  void ChangeFieldOfView(bool isMenu);
};

// Adds the "MenuHandler" section to the dump: the game state, which pages are open, whether an
// Instance exists, and the auxiliary buttons' visibility.
void RegisterMenuHandlerDump();
