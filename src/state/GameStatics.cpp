#include "state/GameStatics.h"

#include "ads/AdManager.h"
#include "gameplay/GameplayStatics.h"
#include "state/GameVar.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"

void ResetStatics() {
  // StaticVariables (in-memory values; the stored ones live in the preferences store)
  StaticVariables::mGameState = eGameState::None;
  StaticVariables::mDeviceQuality = eDEVICEQUALITY::Low;
  StaticVariables::str_SceneToLoad = "MenuSceneNew";
  StaticVariables::i_EnemyHealth = 7;
  StaticVariables::isShowGuns = false;
  StaticVariables::str_DeathReason.clear();

  // GameVar
  GameVar::myScript = nullptr;
  GameVar::GameControlles = 0;

  // SoundsHandler
  SoundsHandler::Instance = nullptr;

  AdManager::instance = nullptr;

  // The mission's components
  ResetGameplayStatics();
}
