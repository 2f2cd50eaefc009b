/*
 * Prepares a mission in two steps and passes fire presses on to the chosen rifle. Creation sets
 * enemy health and activates the level's content; the first frame then selects the rifle and moves
 * its rig, for which it needs the LevelData::Instance that active content provides. List lookups
 * go through At, which logs a bad index and returns null, so a missing entry skips its own step
 * and the rest still runs.
 */
#include "gameplay/GameManager.h"

#include <string>

#include "core/Log.h"
#include "core/SceneObject.h"
#include "gameplay/LevelData.h"
#include "gameplay/genericShooter.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

GameManager* GameManager::_instance = GameStatic(&_instance, "GameManager::_instance", nullptr);
std::function<void()> GameManager::fadeOverlayOut = GameStatic(&fadeOverlayOut, "GameManager::fadeOverlayOut", nullptr);

void GameManager::OnCreated() {
  EnemyHealthCalculation();
  _instance = this;
  if (auto* level = At(mg_Levels, getLevelNo(), "mg_Levels")) level->SetActive(true);
}

void GameManager::OnFirstFrame() {
  if (fadeOverlayOut) fadeOverlayOut();
  mi_SelectedGun = StaticVariables::iSelectedGun();
  // Rifle numbers start at 1: rifle 3 is entry 2, and a stored 0 becomes -1, which At rejects.
  auto* gun = At(mg_PlayerGuns, mi_SelectedGun - 1, "mg_PlayerGuns");
  auto* rig = At(mg_PlayerGunsParent, mi_SelectedGun - 1, "mg_PlayerGunsParent");
  if (gun) gun->SetActive(true);
  if (!rig) return;
  rig->SetActive(true);
  if (!LevelData::Instance || !LevelData::Instance->_playerPoint) {
    eng::Log::Error("GameManager: no active level content with a firing point; the rifle stays where it is");
    return;
  }
  const eng::Transform& point = *LevelData::Instance->_playerPoint;
  // Only the firing point's heading counts: the rig stands upright.
  rig->transform().SetPositionAndRotation(point.position(), eng::Euler(0.f, point.eulerAngles().y, 0.f));
}

void GameManager::OnEnabled() {
  if (!_instance) _instance = this;
}

void GameManager::OnDisabled() {
  if (_instance) _instance = nullptr;
}

void GameManager::CheckFire(bool Fire) {
  // Until OnFirstFrame has run, mi_SelectedGun is still 0, so an early press is logged and dropped
  // here.
  auto* gun = At(mg_PlayerGuns, mi_SelectedGun - 1, "mg_PlayerGuns");
  if (!gun) return;
  if (auto* shooter = gun->GetComponent<genericShooter>())
    shooter->CheckFire(Fire);
  else
    eng::Log::Error("GameManager::CheckFire: rifle " + std::to_string(mi_SelectedGun) + " has no genericShooter");
}

// Level 1 gives 15 and level 10 gives 60.
void GameManager::EnemyHealthCalculation() { StaticVariables::i_EnemyHealth = StaticVariables::iCurrentLevel() * 5 + 10; }

int32_t GameManager::getLevelNo() const { return StaticVariables::LevelIndexInScene(StaticVariables::iCurrentLevel()); }

eng::SceneObject* GameManager::At(const std::vector<eng::SceneObject*>& list, int32_t index, const char* what) const {
  if (index < 0 || index >= static_cast<int32_t>(list.size()) || !list[index]) {
    eng::Log::Error(std::string("GameManager: ") + what + " has no entry " + std::to_string(index) + " (it holds " +
                    std::to_string(list.size()) + ")");
    return nullptr;
  }
  return list[index];
}
