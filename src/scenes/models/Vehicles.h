#pragma once
// Cars, vans and the police car: a body, a cabin with dark glass, and four wheels that turn.
#include <vector>

#include "render/MeshFactory.h"
#include "render/RenderTypes.h"

namespace models {

enum class VehicleKind { Sedan, Van, Police };

struct VehicleStyle {
  VehicleKind kind = VehicleKind::Sedan;
  eng::Vec4 body = eng::Rgb255(170, 30, 30);
  float length = 4.2f;
  float width = 1.8f;
  float wheelRadius = 0.34f;
};

// The body (lower box), the cabin (with its windows), and four wheels that turn about their own
// X axis. The wheels share one mesh but are separate parts. The ground is at the origin.
struct VehicleMeshes {
  eng::MeshPart body, cabin;
  eng::MeshPart wheels[4];  // front left, front right, rear left, rear right
  std::vector<eng::MeshPart> parts() const { return {body, cabin, wheels[0], wheels[1], wheels[2], wheels[3]}; }
};

VehicleMeshes Vehicle(const VehicleStyle& style = {});

}  // namespace models
