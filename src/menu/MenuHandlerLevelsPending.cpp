// TEMPORARY stand-ins for MenuHandler's level-selection operations, so the menu builds and its
// page flow runs before the level page's own code (MenuHandlerLevels.cpp) arrives. Delete this
// file when that one is merged; nothing else depends on it.
#include <algorithm>

#include "core/Engine.h"
#include "core/Log.h"
#include "menu/MenuHandler.h"
#include "state/StaticVariables.h"

void MenuHandler::SetCanvasPosition() {
  StaticVariables::iCurrentLevel(StaticVariables::iUnlockLevels());
  CallLater("OnLevelClick", 0.07f);
}

void MenuHandler::OnLevelClick() {
  eng::Log::Info("level page (stand-in): level " + std::to_string(StaticVariables::iCurrentLevel()));
}

void MenuHandler::OnResetOldLevelPage(int) {}

void MenuHandler::OnPlayClick() {
  const std::string scene = SceneForLevel(StaticVariables::iCurrentLevel());
  if (!scene.empty()) StaticVariables::str_SceneToLoad = scene;
  eng::SceneLoader::LoadScene("LoadingScene");
}

std::string MenuHandler::SceneForLevel(int level) { return std::string(StaticVariables::SceneOfLevel(level)); }

int MenuHandler::RewardFigure(int level) { return std::min(level * 500, 5000); }

std::string MenuHandler::DifficultyOf(int reqFireRate, int selectedGun) {
  const int gun = std::clamp(selectedGun, 1, StaticVariables::iTotalGuns);
  const int diff = reqFireRate - StaticVariables::_bullethitValues[size_t(gun - 1)];
  return diff <= 0 ? "Easy" : diff <= 20 ? "Medium" : "Difficult";
}
