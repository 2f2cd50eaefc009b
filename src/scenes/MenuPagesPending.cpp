// TEMPORARY stand-in for the level page's builder, so the menu scene builds and its page flow runs
// before the level page's own code arrives. Delete this file when it is merged; nothing else
// depends on it. The page has only the controls that the menu's page controller answers.
#include "menu/MenuHandler.h"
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

}  // namespace scenes
