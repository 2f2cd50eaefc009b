/*
 * Assembles a car, van or police car from boxes, cylinders and frustums, with the front toward +Z.
 * The wheel radius sets the ground clearance, the body's top sets where the cabin begins, and
 * length and width place the wheels. Body and cabin are modelled directly in the vehicle's space
 * with zero offsets, whereas the wheel is modelled about its own axle and placed four times. One
 * builder serves the parts in turn, its colour going back to white before new paintwork.
 */
#include "scenes/models/Vehicles.h"

#include <algorithm>

namespace models {

using eng::MeshBuilder;
using eng::Rgb255;
using eng::Vec3;
using eng::Vec4;

VehicleMeshes Vehicle(const VehicleStyle& st) {
  VehicleMeshes v;
  float L = std::max(st.length, 1.f), W = std::max(st.width, 0.8f), r = std::max(st.wheelRadius, 0.1f);
  bool van = st.kind == VehicleKind::Van;
  // With the default radius the underside is at 0.238, and the body's top at 0.788 for a car or
  // 0.938 for a van.
  float bodyBottom = r * 0.7f, bodyH = van ? 0.7f : 0.55f;
  MeshBuilder b;
  b.AddBox({0, bodyBottom + bodyH * 0.5f, 0}, {W, bodyH, L});
  // Bumpers and lights.
  b.color = Vec4(0.25f, 0.25f, 0.25f, 1.f);
  // Centred 0.04 beyond the body and 0.08 thick, each bumper starts flush with the end, so the
  // whole vehicle is 0.16 longer than L.
  b.AddBox({0, bodyBottom + 0.08f, L * 0.5f + 0.04f}, {W * 0.96f, 0.16f, 0.08f});
  b.AddBox({0, bodyBottom + 0.08f, -L * 0.5f - 0.04f}, {W * 0.96f, 0.16f, 0.08f});
  b.color = Vec4(1.f, 1.f, 0.85f, 1.f);
  for (float x : {-W * 0.35f, W * 0.35f}) b.AddBox({x, bodyBottom + bodyH * 0.65f, L * 0.5f + 0.01f}, {0.3f, 0.12f, 0.04f});
  b.color = Vec4(0.8f, 0.1f, 0.1f, 1.f);
  for (float x : {-W * 0.38f, W * 0.38f}) b.AddBox({x, bodyBottom + bodyH * 0.65f, -L * 0.5f - 0.01f}, {0.25f, 0.1f, 0.04f});
  b.color = Vec4(1.f);
  v.body = {"body", b.Build("vehicle body"), Vec3(0.f), st.body};

  // The cabin's glass is painted dark in the vertex colours, so it reads whatever the paint.
  float top = bodyBottom + bodyH;
  // At the default length the cabin is 2.1 long and set 0.252 back, or for a van 3.57 long and
  // 0.21 back.
  float cl = van ? L * 0.85f : L * 0.5f, ch = van ? 0.9f : 0.5f, cz = van ? -L * 0.05f : -L * 0.06f;
  float cw = W * 0.92f;
  b.AddBox({0, top + ch * 0.5f, cz}, {cw, ch, cl});
  b.color = Vec4(0.16f, 0.2f, 0.25f, 1.f);
  float gh = ch * 0.62f, gy = top + ch * 0.55f;
  // One box runs right through the cabin and is 0.02 wider, so 1 cm of glass shows on each side.
  b.AddBox({0, gy, cz}, {cw + 0.02f, gh, cl * 0.86f});         // side windows
  b.AddBox({0, gy, cz + cl * 0.5f}, {cw * 0.88f, gh, 0.03f});   // windscreen
  b.AddBox({0, gy, cz - cl * 0.5f}, {cw * 0.88f, gh, 0.03f});   // rear window
  if (st.kind == VehicleKind::Police) {
    b.color = Vec4(0.9f, 0.1f, 0.1f, 1.f);
    // The two light boxes rest on the roof, red on the -X side and blue on the +X side, with a gap
    // of 0.1 between them.
    b.AddBox({-0.25f, top + ch + 0.06f, cz}, {0.4f, 0.12f, 0.22f});
    b.color = Vec4(0.1f, 0.2f, 0.95f, 1.f);
    b.AddBox({0.25f, top + ch + 0.06f, cz}, {0.4f, 0.12f, 0.22f});
  }
  b.color = Vec4(1.f);
  // A police car's cabin is near white whatever the style says; st.body still paints its lower
  // body.
  Vec4 cabinColor = st.kind == VehicleKind::Police ? Rgb255(235, 235, 235) : st.body;
  v.cabin = {"cabin", b.Build("vehicle cabin"), Vec3(0.f), cabinColor};

  // A wheel turning about its X axis: a dark tyre, a pale shallow hub on both faces (the mesh is
  // shared by the left and right wheels).
  const float tw = 0.24f;
  b.color = Vec4(0.12f, 0.12f, 0.13f, 1.f);
  b.AddCylinder({-tw * 0.5f, 0, 0}, {tw * 0.5f, 0, 0}, r, 12);
  b.color = Vec4(0.7f, 0.7f, 0.72f, 1.f);
  b.AddFrustum({tw * 0.5f, 0, 0}, {tw * 0.5f + 0.02f, 0, 0}, r * 0.6f, 0.f, 8, false);
  b.AddFrustum({-tw * 0.5f, 0, 0}, {-tw * 0.5f - 0.02f, 0, 0}, r * 0.6f, 0.f, 8, false);
  b.color = Vec4(1.f);
  auto wheel = b.Build("vehicle wheel");
  // Tyre faces end level with the body's sides, with the hubs 2 cm beyond. The axles sit 1.35
  // radii in from the ends, so the tyres stay within the body's length: wx = 0.78 and wz = 1.641
  // by default.
  float wx = W * 0.5f - tw * 0.5f, wz = L * 0.5f - r * 1.35f;
  const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
  // The order must match `names` and the wheels array. A height of r sets the tyres on the ground.
  Vec3 at[4] = {{-wx, r, wz}, {wx, r, wz}, {-wx, r, -wz}, {wx, r, -wz}};
  for (int i = 0; i < 4; ++i) v.wheels[i] = {names[i], wheel, at[i], Vec4(1.f)};
  return v;
}

}  // namespace models
