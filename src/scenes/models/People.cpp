/*
 * Builds a person from boxes, spheres and a cylinder, one mesh per body part, with one MeshBuilder
 * reused throughout. Each part is modelled around its own pivot and carries the offset that puts
 * it in place. The builder's colour persists between shapes, so it returns to white after hair,
 * hands and shoes to leave the next part its plain style colour.
 */
#include "scenes/models/People.h"

#include <algorithm>

namespace models {

using eng::MeshBuilder;
using eng::Vec3;
using eng::Vec4;

PersonMeshes Person(const PersonStyle& style) {
  // The figures below are for a 1.8 m person and are multiplied by s, so a height of 0.9 halves
  // them. The 0.5 minimum keeps s positive.
  float s = std::max(style.height, 0.5f) / 1.8f;
  PersonMeshes p;
  MeshBuilder b;

  b.AddSphere({0, 0, 0}, Vec3(0.1f, 0.12f, 0.11f) * s, 9, 6);
  // A fringe of darker hair at the back and top of the head.
  b.color = Vec4(0.35f, 0.25f, 0.2f, 1.f);
  b.AddSphere({0, 0.03f * s, -0.015f * s}, Vec3(0.103f, 0.1f, 0.105f) * s, 7, 3);
  b.color = Vec4(1.f);
  // Unscaled, the skull reaches 1.68 + 0.12 = 1.8, the hair 1 cm more, and the chin at 1.56 covers
  // the neck's end at 1.57.
  p.head = {"head", b.Build("person head"), Vec3(0, 1.68f, 0) * s, style.skin};

  b.AddCylinder({0, 0, 0}, {0, 0.13f * s, 0}, 0.055f * s, 6, false);  // hidden ends
  p.neck = {"neck", b.Build("person neck"), Vec3(0, 1.44f, 0) * s, style.skin};

  // The box ends 0.58 above the waist, at 0.86 + 0.58 = 1.44, exactly where the neck starts.
  b.AddBox(Vec3(0, 0.3f, 0) * s, Vec3(0.42f, 0.56f, 0.24f) * s);
  b.AddBox(Vec3(0, 0.02f, 0) * s, Vec3(0.38f, 0.1f, 0.22f) * s);  // belt line
  p.torso = {"body", b.Build("person torso"), Vec3(0, 0.86f, 0) * s, style.shirt};

  auto arm = [&](const char* name) {
    b.AddBox(Vec3(0, -0.29f, 0) * s, Vec3(0.11f, 0.58f, 0.12f) * s);
    b.color = Vec4(0.9f, 0.85f, 0.8f, 1.f);
    b.AddBox(Vec3(0, -0.62f, 0) * s, Vec3(0.09f, 0.1f, 0.09f) * s);  // the hand, paler
    b.color = Vec4(1.f);
    return b.Build(name);
  };
  p.leftArm = {"leftArm", arm("person left arm"), Vec3(-0.275f, 1.4f, 0) * s, style.shirt};
  p.rightArm = {"rightArm", arm("person right arm"), Vec3(0.275f, 1.4f, 0) * s, style.shirt};

  auto leg = [&](const char* name) {
    b.AddBox(Vec3(0, -0.41f, 0) * s, Vec3(0.16f, 0.82f, 0.18f) * s);
    b.color = Vec4(0.3f, 0.3f, 0.3f, 1.f);
    // The sole lies 0.86 below the hip, and the hip is placed at 0.86, so the feet meet the ground
    // at zero.
    b.AddBox(Vec3(0, -0.82f, 0.04f) * s, Vec3(0.17f, 0.08f, 0.27f) * s);  // the shoe
    b.color = Vec4(1.f);
    return b.Build(name);
  };
  p.leftLeg = {"leftLeg", leg("person left leg"), Vec3(-0.1f, 0.86f, 0) * s, style.pants};
  p.rightLeg = {"rightLeg", leg("person right leg"), Vec3(0.1f, 0.86f, 0) * s, style.pants};
  return p;
}

}  // namespace models
