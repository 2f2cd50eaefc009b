// TEMPORARY stand-ins for the MenuHandler members the level page needs, until the full page
// controller lands in MenuHandler.cpp. Delete this file when merging it.
#include "core/Log.h"
#include "menu/MenuHandler.h"
#include "state/StaticVariables.h"

void MenuHandler::OnCreated() { Instance = this; }
void MenuHandler::OnEnabled() {
  if (!Instance) Instance = this;
}
void MenuHandler::OnFirstFrame() {}
void MenuHandler::OnDisabled() {
  if (Instance == this) Instance = nullptr;
}
void MenuHandler::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void MenuHandler::OnButtonClick(const std::string& _btnName) {
  eng::Log::Info("OnButtonClick " + std::string(eGameStateName(StaticVariables::mGameState)) + " " + _btnName);
  if (StaticVariables::mGameState == eGameState::LevelSelection && _btnName == "Levels") OnLevelClick();
}
