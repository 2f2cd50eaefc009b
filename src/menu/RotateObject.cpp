/*
 * Multiplying by the frame time keeps the speed independent of frame rate.
 */
#include "menu/RotateObject.h"

#include "core/Engine.h"
#include "core/SceneObject.h"

void RotateObject::OnFrame() {
  transform().Rotate(RotationVal * _fSensitivity * eng::GameTime::frameTime());
}
