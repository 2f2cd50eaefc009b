/*
 * Publishes the active level's data through one static pointer, set on creation or enabling and
 * cleared on disabling.
 */
#include "gameplay/LevelData.h"
#include "state/GameStatics.h"

LevelData* LevelData::Instance = GameStatic(&Instance, "LevelData::Instance", nullptr);

void LevelData::OnCreated() { Instance = this; }

void LevelData::OnEnabled() {
  if (!Instance) Instance = this;
}

void LevelData::OnDisabled() {
  if (Instance) Instance = nullptr;
}
