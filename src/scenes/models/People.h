#pragma once
// People: a body of separate parts, so that the walk and fall clips can swing the limbs.
#include <vector>

#include "render/MeshFactory.h"
#include "render/RenderTypes.h"

namespace models {

struct PersonStyle {
  eng::Vec4 skin = eng::Rgb255(224, 182, 150);
  eng::Vec4 shirt = eng::Rgb255(60, 90, 150);
  eng::Vec4 pants = eng::Rgb255(45, 45, 55);
  float height = 1.8f;  // metres, head top to feet
};

// Pivots: legs at the hip and arms at the shoulder (so they swing by rotating), the torso at the
// waist, the neck at its base, the head at its centre. The feet are at the model's origin.
struct PersonMeshes {
  eng::MeshPart head, neck, torso, leftArm, rightArm, leftLeg, rightLeg;
  std::vector<eng::MeshPart> parts() const { return {head, neck, torso, leftArm, rightArm, leftLeg, rightLeg}; }
};

PersonMeshes Person(const PersonStyle& style = {});

}  // namespace models
