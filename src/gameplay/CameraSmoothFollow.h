#pragma once
// The second camera of the bullet camera: it looks at, chases (CP3) or watches from a distance
// (StaticCamera) a target. Its camera is on only while it moves.
#include <cstdint>

#include "core/Component.h"
#include "core/Object.h"
#include "core/Transform.h"

enum class eCameraMode : int32_t {
  MoveCamera = 0,
  StaticCamera = 1,
  CP1 = 2,
  CP2 = 3,
  CP3 = 4,
  CP4 = 5,
  CP5 = 6,
  CP6 = 7,
  RotationCamera = 8,
};

class CameraSmoothFollow : public eng::Component {
 public:
  static CameraSmoothFollow* _instance;

  eCameraMode mMode = eCameraMode::MoveCamera;
  eng::Ref<eng::SceneObject> target;
  bool isCameraMovement = false;
  float _RightLeftMovementVal = -0.25f;  // sideways offset of the chase position

  void OnCreated() override;
  void OnDestroyed() override;
  void OnPhysicsStep() override;

  void SetCameraMovementStatus(bool isMove, eng::Transform* target, eCameraMode mode);
};
