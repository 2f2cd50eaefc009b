// TEMPORARY stand-ins for the page builders of the upgrade page, the level page, the daily bonus
// and daily reward pop-ups and the watch-video rifle offer, so the menu scene builds and its page
// flow runs before their own code arrives. Delete this file when they are merged; nothing else
// depends on it. Each page has only the controls that the menu's page controller answers.
#include "menu/MenuHandler.h"
#include "menu/PopUpAnimationHandler.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "ui/Image.h"

namespace scenes {

using eng::SceneObject;
using namespace scenes::menu;

UpgradePage BuildUpgradePage(SceneObject& canvas, SceneObject&, MenuButton menuButton) {
  UpgradePage p;
  SceneObject* upgradebg = Page("UpgradeBg", canvas);
  p.upgradebg = AddImage(upgradebg, eng::Vec4(0.05f, 0.07f, 0.1f, 0.5f), false);
  p.upgradebg->SetEnabled(false);
  SceneObject* gunbg = Place(Child("GunBg", canvas), kCenter, {760.f, 300.f}, {0.f, 40.f});
  p.gunbg = AddImage(gunbg, eng::Vec4(1.f, 1.f, 1.f, 0.08f), false);
  p.gunbg->SetEnabled(false);
  p.page = Page("Upgrades", canvas);
  Label(*p.page, "Title", "RIFLES", kTop, {600.f, 70.f}, {0.f, -110.f}, 48, kGold);
  Button(*p.page, "Back", "BACK", kBottomLeft, {220.f, 84.f}, {40.f, 36.f}, [menuButton] { menuButton("Back"); },
         kButtonDark);
  Button(*p.page, "Play", "PLAY", kBottomRight, {260.f, 96.f}, {-40.f, 36.f}, [menuButton] { menuButton("Play"); },
         kGreen, 40);
  p.page->SetActive(false);
  return p;
}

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

SceneObject* BuildWatchVideoUpgradePopup(SceneObject& canvas, int) {
  SceneObject* page = Page("WatchVideoUpgrade", canvas);
  page->SetActive(false);
  return page;
}

}  // namespace scenes
