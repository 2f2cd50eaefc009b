// TEMPORARY stand-ins for the page builders of the level page and the daily bonus and daily
// reward pop-ups, so the menu scene builds and its page flow runs before their own code arrives.
// Delete this file when they are merged; nothing else depends on it. Each page has only the
// controls that the menu's page controller answers.
#include "menu/MenuHandler.h"
#include "menu/PopUpAnimationHandler.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"

namespace scenes {

using eng::SceneObject;
using namespace scenes::menu;

SceneObject* BuildLevelSelectionPage(SceneObject& canvas, MenuHandler& handler) {
  SceneObject* page = Page("LevelSelection", canvas);
  Label(*page, "Title", "SELECT MISSION", kTop, {700.f, 70.f}, {0.f, -110.f}, 48, kGold);
  Button(*page, "Back", "BACK", kBottomLeft, {220.f, 84.f}, {40.f, 36.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->OnButtonClick("Back");
  }, kButtonDark);
  Button(*page, "Play", "PLAY", kBottomRight, {260.f, 96.f}, {-40.f, 36.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->OnButtonClick("Play");
  }, kGreen, 40);
  page->SetActive(false);
  handler.obj_LevelSelection = page;
  return page;
}

SceneObject* BuildDailyBonusPopup(SceneObject& canvas, MenuButton menuButton) {
  SceneObject* page = Page("DailyBonus", canvas);
  Dim(*page);
  SceneObject* panel = Panel(*page, "Panel", {640.f, 420.f});
  Label(*panel, "Title", "DAILY BONUS", kTop, {560.f, 60.f}, {0.f, -20.f}, 44, kGold);
  SceneObject* close = Button(*panel, "Close", "CLOSE", kBottom, {240.f, 84.f}, {0.f, 30.f},
                              [menuButton] { menuButton("DailyBonusClose"); }, kButtonDark);
  page->AddComponent<PopUpAnimationHandler>()->ScaleObjs = {close};
  page->SetActive(false);
  return page;
}

SceneObject* BuildDailyRewardPopup(SceneObject& canvas) {
  SceneObject* page = Page("DailyReward", canvas);
  page->SetActive(false);
  return page;
}

}  // namespace scenes
