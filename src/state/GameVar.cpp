/*
 * Publishes the component's instance on creation and picks the control scheme at its first frame,
 * where the scene's flag overrides the platform's choice.
 */
#include "state/GameVar.h"

#include "core/SystemInfo.h"
#include "state/GameStatics.h"

GameVar* GameVar::myScript = GameStatic(&myScript, "GameVar::myScript", nullptr);
int32_t GameVar::GameControlles = GameStatic(&GameControlles, "GameVar::GameControlles", 0);

void GameVar::OnCreated() { myScript = this; }

void GameVar::OnFirstFrame() {
  GameControlles = eng::SystemInfo::platform() == eng::RuntimePlatform::Android ? kTouchDrag : kMouseDrag;
  if (Is_Test) GameControlles = kTouchDrag;
}

void GameVar::OnDestroyed() {
  // A newer instance's pointer survives an older one's destruction.
  if (myScript == this) myScript = nullptr;
}
