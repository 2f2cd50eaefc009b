/*
 * Uses the object's own active flag as the open state, so nothing else has to be kept in step; a
 * destroyed page clears `instance` only while it still points to itself.
 */
#include "ads/LevelFailSample.h"

#include "core/SceneObject.h"
#include "state/GameStatics.h"

LevelFailSample* LevelFailSample::instance = GameStatic(&instance, "LevelFailSample::instance", nullptr);

void LevelFailSample::OnCreated() {
  instance = this;
  sceneObject().SetActive(false);
}

void LevelFailSample::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

void LevelFailSample::Open() { sceneObject().SetActive(true); }

void LevelFailSample::Close() { sceneObject().SetActive(false); }

bool LevelFailSample::isOpen() const { return sceneObject().selfActive(); }
