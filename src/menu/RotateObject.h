#pragma once
// A spinner: turns its object about its own axes at RotationVal x _fSensitivity degrees per
// second, on the game clock (it stops with it).
#include "core/Component.h"
#include "core/Math.h"

class RotateObject : public eng::Component {
 public:
  eng::Vec3 RotationVal{0.f};  // degrees per second per axis
  float _fSensitivity = 1.f;

  void OnFrame() override;
};
