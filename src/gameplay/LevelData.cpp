#include "gameplay/LevelData.h"

void LevelData::OnCreated() { Instance = this; }

void LevelData::OnEnabled() {
  if (!Instance) Instance = this;
}

void LevelData::OnDisabled() {
  if (Instance) Instance = nullptr;
}
