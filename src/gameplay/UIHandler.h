#pragma once
// The mission's HUD and result pages. Only what hit resolution calls is declared here.
#include "core/Component.h"

class UIHandler : public eng::Component {
 public:
  // The scene's instance: set on creation, cleared when destroyed.
  static inline UIHandler* Instance = nullptr;

  eng::GameObject* obj_InGameUI = nullptr;  // the whole HUD

  void Awake() override;
  void OnDestroy() override;

  void SetInGameUIVisibility(bool isVisible);
  // Virtual so that tests can record when the result pages are asked for.
  virtual void ShowLevelComplete();
  virtual void ShowLevelFail();
};
