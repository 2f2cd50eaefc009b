#include "state/GameVar.h"

#include "core/SystemInfo.h"

void GameVar::OnCreated() { myScript = this; }

void GameVar::OnFirstFrame() {
  GameControlles = eng::SystemInfo::platform() == eng::RuntimePlatform::Android ? kTouchDrag : kMouseDrag;
  if (Is_Test) GameControlles = kTouchDrag;
}

void GameVar::OnDestroyed() {
  if (myScript == this) myScript = nullptr;
}
