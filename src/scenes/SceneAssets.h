#pragma once
// Meshes and materials shared by every object of their kind, made once per run (the caches are game
// statics, which ResetStatics() empties): a scene load then only places objects. Everything here is
// immutable once made.
#include <memory>

#include "core/Math.h"
#include "render/RenderTypes.h"
#include "scenes/models/People.h"
#include "scenes/models/Vehicles.h"

namespace scenes {

// Layers of the mission scenes. The look camera draws everything but the rifle layer; the weapon
// camera draws only that layer, over the view.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kWeaponLayer = 8;
inline constexpr int kSmallPropLayer = 31;  // street furniture, culled at 100 m by the look camera
inline constexpr int kStreetFurnitureDetail = 1;  // not drawn at the lowest render detail

namespace assets {

std::shared_ptr<eng::Material> Plain(const eng::Vec4& color);
std::shared_ptr<eng::Material> White();
std::shared_ptr<eng::Material> Building(const eng::Vec4& wall);
std::shared_ptr<eng::Mesh> Box(const eng::Vec3& size);  // centred on the origin, white
std::shared_ptr<eng::Mesh> Road(float length, float width);
std::shared_ptr<eng::Mesh> BuildingMesh(const eng::Vec3& size, float floorHeight);
std::shared_ptr<eng::Mesh> Prop(int kind, float height);  // by scenes::PropKind
std::shared_ptr<eng::Mesh> BulletHole();  // a dark disc facing up
std::shared_ptr<eng::Mesh> Bullet();
std::shared_ptr<eng::Mesh> Cartridge();

// Person styles: the ordinary people, then the police uniform.
inline constexpr int kPersonStyles = 6;
inline constexpr int kPoliceStyle = kPersonStyles;
models::PersonStyle PersonLook(int style);

// Vehicle styles: the ordinary cars and vans, then the police car.
inline constexpr int kVehicleStyles = 4;
inline constexpr int kPoliceCarStyle = kVehicleStyles;
models::VehicleStyle VehicleLook(int style);

}  // namespace assets
}  // namespace scenes
