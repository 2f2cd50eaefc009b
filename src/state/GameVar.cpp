#include "state/GameVar.h"

#include "core/SystemInfo.h"

void GameVar::Awake() { myScript = this; }

void GameVar::Start() {
  GameControlles = eng::SystemInfo::platform() == eng::RuntimePlatform::Android ? kTouchDrag : kMouseDrag;
  if (Is_Test) GameControlles = kTouchDrag;
}

void GameVar::OnDestroy() {
  if (myScript == this) myScript = nullptr;
}
