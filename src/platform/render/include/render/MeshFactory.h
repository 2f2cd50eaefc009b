#pragma once
// Procedural meshes for the city scenes: ground, roads, buildings, people, vehicles, rifles,
// bullets, cartridge cases and props. Meshes come in local space with +Z forward and Y up, their
// faces lit by normals; colours come from materials unless a part is painted by vertex colours.
// Every call makes new meshes: build each kind once and share it between renderers.
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/Mesh.h"
#include "render/RenderTypes.h"

namespace eng {

class SceneObject;
class Transform;

// A separate piece of a model: its mesh (in the piece's own space), where it sits in the model,
// and the colour suggested for its material.
struct MeshPart {
  std::string name;
  std::shared_ptr<Mesh> mesh;
  Vec3 localPosition{0.f};
  Vec4 color{1.f};
};

struct PersonStyle {
  Vec4 skin = Rgb255(224, 182, 150);
  Vec4 shirt = Rgb255(60, 90, 150);
  Vec4 pants = Rgb255(45, 45, 55);
  float height = 1.8f;  // metres, head top to feet
};

// Pivots: legs at the hip and arms at the shoulder (so they swing by rotating), the torso at the
// waist, the neck at its base, the head at its centre. The feet are at the model's origin.
struct PersonMeshes {
  MeshPart head, neck, torso, leftArm, rightArm, leftLeg, rightLeg;
  std::vector<MeshPart> parts() const { return {head, neck, torso, leftArm, rightArm, leftLeg, rightLeg}; }
};

enum class VehicleKind { Sedan, Van, Police };

struct VehicleStyle {
  VehicleKind kind = VehicleKind::Sedan;
  Vec4 body = Rgb255(170, 30, 30);
  float length = 4.2f;
  float width = 1.8f;
  float wheelRadius = 0.34f;
};

// The body (lower box), the cabin (with its windows), and four wheels that turn about their own
// X axis. The wheels share one mesh but are separate parts. The ground is at the origin.
struct VehicleMeshes {
  MeshPart body, cabin;
  MeshPart wheels[4];  // front left, front right, rear left, rear right
  std::vector<MeshPart> parts() const {
    return {body, cabin, wheels[0], wheels[1], wheels[2], wheels[3]};
  }
};

struct RifleStyle {
  float length = 1.1f;         // muzzle to butt
  float barrelFraction = 0.45f;
  float barrelRadius = 0.011f;
  float scopeLength = 0.32f;
  float scopeRadius = 0.022f;
  float stockDrop = 0.04f;
  Vec4 body = Rgb255(40, 42, 40);
  Vec4 metal = Rgb255(24, 24, 26);
  Vec4 stock = Rgb255(92, 64, 40);
  // A varied style for rifle model 1..30 (lengths and colours differ, deterministically).
  static RifleStyle ForModel(int model);
};

// Receiver at the origin, barrel ahead (+Z), stock behind, scope on top, magazine below. The
// named points are in the rifle's space.
struct RifleMeshes {
  MeshPart receiver, barrel, scope, stock, magazine;
  Vec3 muzzlePoint{0.f};
  Vec3 shellEjectPoint{0.f};
  Vec3 scopeEyePoint{0.f};
  std::vector<MeshPart> parts() const { return {receiver, barrel, scope, stock, magazine}; }
};

struct BuildingStyle {
  float floorHeight = 3.f;
  float windowSpacing = 2.5f;
};

class MeshFactory {
 public:
  // A flat ground of sizeX by sizeZ centred on the origin, facing up; uvs repeat every `tile` m.
  static std::shared_ptr<Mesh> Ground(float sizeX, float sizeZ, float tile = 4.f, const Vec4& color = Vec4(1.f));
  // A road along +Z from z = 0 to `length`, centred on x = 0: asphalt, white edge lines and a
  // dashed centre line (vertex colours), lifted 2 cm off the ground.
  static std::shared_ptr<Mesh> Road(float length, float width = 8.f, bool centreLine = true);
  // A box building standing on the origin; its walls map the shared window texture, one window
  // per `windowSpacing` by `floorHeight`. Draw it with BuildingMaterial.
  static std::shared_ptr<Mesh> Building(const Vec3& size, const BuildingStyle& style = {});
  // A material with the shared window texture, tinted by the wall colour.
  static std::shared_ptr<Material> BuildingMaterial(const Vec4& wall = Rgb255(190, 180, 165));
  // The shared window pattern: walls white, windows dark glass, some lit (4 by 4 cells).
  static std::shared_ptr<Texture> WindowTexture();
  // A gently mottled ground texture (grey-green).
  static std::shared_ptr<Texture> GroundTexture();

  static PersonMeshes Person(const PersonStyle& style = {});
  static VehicleMeshes Vehicle(const VehicleStyle& style = {});
  static RifleMeshes Rifle(const RifleStyle& style = {});
  // Along +Z, tip ahead, base at the origin.
  static std::shared_ptr<Mesh> Bullet(float length = 0.06f, float radius = 0.005f);
  static std::shared_ptr<Mesh> CartridgeCase(float length = 0.05f, float radius = 0.006f);

  // Props standing on the origin, painted by vertex colours (use a white material).
  static std::shared_ptr<Mesh> LampPost(float height = 5.f);
  static std::shared_ptr<Mesh> Tree(float height = 5.f, uint32_t seed = 1);
  static std::shared_ptr<Mesh> Bench(float length = 1.8f);
  static std::shared_ptr<Mesh> Crate(float size = 1.f);
  static std::shared_ptr<Mesh> Box(const Vec3& size, const Vec4& color = Vec4(1.f));
  static std::shared_ptr<Mesh> Quad(float width, float height, const Vec4& color = Vec4(1.f));  // facing -Z

  // Builds a child object per part under `parent` (named after the part, placed at its local
  // position) with a MeshRenderer and its own material of the part's colour. Returns them in the
  // order given.
  static std::vector<SceneObject*> AttachParts(Transform& parent, const std::vector<MeshPart>& parts,
                                              bool isStatic = false);
};

}  // namespace eng
