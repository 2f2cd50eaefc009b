#include "gameplay/UIHandler.h"

#include "core/GameObject.h"
#include "core/Log.h"

void UIHandler::Awake() { Instance = this; }

void UIHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void UIHandler::SetInGameUIVisibility(bool isVisible) {
  if (obj_InGameUI) obj_InGameUI->SetActive(isVisible);
}

void UIHandler::ShowLevelComplete() { eng::Log::Warning("UIHandler::ShowLevelComplete: the result pages are not built yet"); }

void UIHandler::ShowLevelFail() { eng::Log::Warning("UIHandler::ShowLevelFail: the result pages are not built yet"); }
