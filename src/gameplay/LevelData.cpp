#include "gameplay/LevelData.h"

void LevelData::Awake() { Instance = this; }

void LevelData::OnEnable() {
  if (!Instance) Instance = this;
}

void LevelData::OnDisable() {
  if (Instance) Instance = nullptr;
}
