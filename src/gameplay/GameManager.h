#pragma once
// The mission's set-up and its count of targets still to hit. When created it sets the targets'
// health for the level and switches on the level's content; when started it switches on the
// selected rifle and places its rig at the level's firing point. It is also the fire button's
// entry point.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Component.h"
#include "core/Engine.h"

class GameManager : public eng::Component {
 public:
  static GameManager* _instance;
  // Starts the shared fade overlay's fade-out; set by whoever owns the overlay, empty without one.
  static std::function<void()> fadeOverlayOut;

  std::vector<eng::SceneObject*> mg_PlayerGuns;        // by rifle number - 1
  std::vector<eng::SceneObject*> mg_PlayerGunsParent;  // the rigs, by rifle number - 1
  std::vector<eng::SceneObject*> mg_Levels;            // in the order of the scene's level list
  std::vector<eng::Template> mg_AICharacters;
  std::vector<eng::Template> mg_AICars;
  int32_t mi_SelectedGun = 0;
  int32_t mi_totalTargetToHit = 1;

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

  // Forwards the fire button to the rifle in use.
  void CheckFire(bool Fire);
  // i_EnemyHealth = level x 5 + 10.
  void EnemyHealthCalculation();
  // Position of the current level in the first scene list holding it; 0 when none does.
  int32_t getLevelNo() const;

 private:
  eng::SceneObject* At(const std::vector<eng::SceneObject*>& list, int32_t index, const char* what) const;
};
