/*
 * Drives one level button from the stored progress and turns a press into a level start. Enabling
 * schedules a refresh, which compares the button's number with the highest unlocked level and sets
 * the marks, the lock flag and the touch area. A press moves the stored selection to this level,
 * tells the menu, and schedules gotoGame, which hands over to MenuHandler. The stored current
 * level is what links the press to the later start, so it must be written before the delay ends.
 */
#include "menu/LevelDataUI.h"

#include <string>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "menu/LevelProgress.h"
#include "menu/MenuHandler.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

constexpr float kRefreshDelay = 0.05f;
constexpr float kStartDelay = 0.5f;

void Show(eng::SceneObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

}  // namespace

void LevelDataUI::OnCreated() {
  // CallLater finds these operations by name, so the strings here and in the calls below must stay
  // the same.
  DefineOperation("SetLockValues", [this] { SetLockValues(); });
  DefineOperation("gotoGame", [this] { gotoGame(); });
}

void LevelDataUI::OnEnabled() { CallLater("SetLockValues", kRefreshDelay); }

void LevelDataUI::SetLockValues() {
  const int32_t unlocked = MendedUnlockLevels();
  eng::Log::Info("UNLOCKED LEVELS::" + std::to_string(unlocked));
  const std::string title = "LEVEL " + std::to_string(iLevelNo);
  if (_LevelTitle1) _LevelTitle1->text = title;
  if (_LevelTitle2) _LevelTitle2->text = title;
  Show(LockImg, false);
  Show(UnlockImg, false);
  Show(SelectedImg, false);
  // With 5 as the highest unlocked level, button 5 is open and button 6 is locked.
  isLocked = unlocked < iLevelNo;
  Show(LockImg, isLocked);
  Show(UnlockImg, !isLocked);
  Show(SelectedImg, !isLocked);
  // The button's own image is its touch area: a locked level takes no touches at all.
  if (auto* own = GetComponent<eng::ui::Image>()) own->raycastTarget = !isLocked;
}

void LevelDataUI::OnSetSelectedLevel() {
  eng::Log::Info("SELECTED LEVEL::" + std::to_string(iLevelNo));
  Show(UnlockImg, true);
  Show(SelectedImg, true);
}

void LevelDataUI::OnButton() {
  eng::Log::Info("BUTTON");
  // Repeats the lock test for calls that do not come through the touch area.
  if (isLocked) return;
  MenuHandler* menu = MenuHandler::Instance;
  // Must come before the new level is stored: MendedCurrentLevel still gives the level selected
  // before, whose button is the one to reset.
  if (menu) menu->OnResetOldLevelPage(MendedCurrentLevel());
  StaticVariables::iCurrentLevel(iLevelNo);
  eng::Log::Info("CURRENT LEVEL::" + std::to_string(iLevelNo));
  // Sent after the level is stored, so a handler that reads the current level finds the new one.
  if (menu) menu->OnButtonClick("Levels");
  // Not gated by the game state: a press during a page change still starts the level.
  CallLater("gotoGame", kStartDelay);
}

void LevelDataUI::gotoGame() {
  // Half a second has passed since the press, and the menu may have gone in that time, so it is
  // looked up again.
  if (!MenuHandler::Instance) {
    eng::Log::Warning("LevelDataUI: no MenuHandler to start level " + std::to_string(iLevelNo));
    return;
  }
  MenuHandler::Instance->OnPlayClick();
}

void RegisterLevelSelectionDump() {
  eng::StateDump::Register("LevelSelection", [] {
    nlohmann::json j;
    j["status"] = MenuHandler::status;
    j["iCurrentLevel"] = StaticVariables::iCurrentLevel();
    // The stored number as it is, whereas the buttons lock by the mended one; the two can differ
    // when the stored value is damaged.
    j["iUnlockLevels"] = StaticVariables::iUnlockLevels();
    j["str_SceneToLoad"] = StaticVariables::str_SceneToLoad;
    MenuHandler* menu = MenuHandler::Instance;
    j["MenuHandler"] = menu != nullptr;
    if (!menu) return j;
    j["pageShown"] = menu->obj_LevelSelection && menu->obj_LevelSelection->activeInTree();
    // In level order; null for a button without its component.
    nlohmann::json locked = nlohmann::json::array();
    for (eng::SceneObject* go : menu->obj_Levels) {
      // A null here keeps the array aligned with obj_Levels, so element 0 still stands for the
      // first button.
      const LevelDataUI* button = go ? go->GetComponent<LevelDataUI>() : nullptr;
      locked.push_back(button ? nlohmann::json(button->isLocked) : nlohmann::json(nullptr));
    }
    j["locked"] = locked;
    // An unset text is reported as null, which keeps it apart from a text that is set but empty.
    const auto text = [](const eng::ui::Text* t) { return t ? nlohmann::json(t->text) : nlohmann::json(nullptr); };
    j["txt_LevelTitle"] = text(menu->txt_LevelTitle);
    j["txt_lvlDes"] = text(menu->txt_lvlDes);
    j["txt_ReqBulletVal"] = text(menu->txt_ReqBulletVal);
    j["txt_Difficulty"] = text(menu->txt_Difficulty);
    j["txt_RewardVal"] = text(menu->txt_RewardVal);
    return j;
  });
}
