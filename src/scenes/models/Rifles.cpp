/*
 * Models rifles, the arms around them and their ammunition, with +Z toward the muzzle. Rifle
 * divides the length among barrel, receiver and stock, builds each part about its own origin and
 * gives it an offset in the rifle's space. The muzzle, ejection and eye points come from the same
 * measures, so a change to a part's size or offset must be carried into them. The arms, bullet and
 * case are single meshes coloured by their vertices.
 */
#include "scenes/models/Rifles.h"

#include <algorithm>
#include <cmath>

namespace models {

using eng::Mat4;
using eng::MeshBuilder;
using eng::Rgb255;
using eng::Vec3;
using eng::Vec4;

RifleMeshes Rifle(const RifleStyle& st) {
  RifleMeshes r;
  float L = std::max(st.length, 0.3f);
  // With the default style the 1.1 length splits into a barrel of 0.495, a receiver of 0.33 and a
  // stock of 0.275.
  float bl = L * eng::Clamp(st.barrelFraction, 0.1f, 0.7f);
  float rl = L * 0.3f;
  // At the largest barrel fraction, 0.7, the receiver's 0.3 uses up the rest; the minimum still
  // leaves a short stock, and the rifle then comes out slightly longer than L.
  float sl = std::max(L - bl - rl, 0.05f);
  MeshBuilder b;

  b.AddBox({0, 0, 0}, {0.05f, 0.07f, rl});
  b.AddBox({0, -0.005f, rl * 0.5f + 0.06f}, {0.055f, 0.05f, 0.12f});  // the fore-end
  b.color = Vec4(0.7f, 0.7f, 0.7f, 1.f);
  // The port straddles the receiver's side at x = 0.025 and stands out to 0.03, the x of
  // shellEjectPoint.
  b.AddBox({0.027f, 0.015f, 0.f}, {0.006f, 0.02f, rl * 0.35f});  // the ejection port
  b.AddBox({0, -0.05f, -rl * 0.2f}, {0.012f, 0.03f, 0.05f});     // trigger guard
  b.color = Vec4(1.f);
  r.receiver = {"receiver", b.Build("rifle receiver"), Vec3(0.f), st.body};

  b.AddCylinder({0, 0, 0}, {0, 0, bl}, st.barrelRadius, 10);
  b.AddCylinder({0, 0, bl - 0.05f}, {0, 0, bl + 0.01f}, st.barrelRadius * 1.7f, 10);  // muzzle brake
  r.barrel = {"barrel", b.Build("rifle barrel"), Vec3(0, 0.012f, rl * 0.5f), st.metal};

  // The stock: a grip, then a butt that drops toward the shoulder.
  b.AddBox({0, -0.045f, -0.02f}, {0.035f, 0.08f, 0.05f});
  float drop = st.stockDrop;
  float angle = std::atan2(drop, sl) * eng::kRad2Deg;
  b.transform = glm::rotate(Mat4(1.f), angle * eng::kDeg2Rad, Vec3(1, 0, 0));
  b.AddBox({0, -0.01f, -sl * 0.5f}, {0.04f, 0.07f, sl});
  b.AddBox({0, -0.025f, -sl + 0.01f}, {0.045f, 0.12f, 0.02f});  // butt plate
  // The transform stays in force for later shapes; without this reset the scope would take on the
  // stock's rotation.
  b.transform = Mat4(1.f);
  r.stock = {"stock", b.Build("rifle stock"), Vec3(0, 0, -rl * 0.5f), st.stock};

  float sr = std::max(st.scopeRadius, 0.008f), sL = std::max(st.scopeLength, 0.08f);
  // The tube covers the middle 60% of the scope's length and the two flared ends take 20% each.
  b.AddCylinder({0, 0, -sL * 0.3f}, {0, 0, sL * 0.3f}, sr, 14);
  b.AddFrustum({0, 0, sL * 0.3f}, {0, 0, sL * 0.5f}, sr, sr * 1.45f, 14);
  b.AddFrustum({0, 0, -sL * 0.3f}, {0, 0, -sL * 0.5f}, sr, sr * 1.3f, 14);
  b.AddCylinder({0, 0, -0.02f}, {0, sr * 1.8f, -0.02f}, sr * 0.5f, 8);  // elevation turret
  b.AddBox({0, -sr - 0.006f, sL * 0.18f}, {0.012f, 0.02f, 0.02f});     // mounts
  b.AddBox({0, -sr - 0.006f, -sL * 0.18f}, {0.012f, 0.02f, 0.02f});
  b.color = Vec4(0.35f, 0.5f, 0.7f, 1.f);
  // A disc 2 mm thick just ahead of the front flare, narrower than its rim (1.3 against 1.45
  // radii), so a dark ring stays visible around it.
  b.AddCylinder({0, 0, sL * 0.5f}, {0, 0, sL * 0.5f + 0.002f}, sr * 1.3f, 14);  // objective glass
  b.color = Vec4(1.f);
  // The mounts reach sr + 0.016 below the scope's axis, so adding half the receiver's height,
  // 0.035, rests them on its top. The default radius gives 0.073.
  float scopeY = 0.035f + sr + 0.016f;
  r.scope = {"scope", b.Build("rifle scope"), Vec3(0, scopeY, 0.f), st.metal};

  b.transform = glm::rotate(Mat4(1.f), 12.f * eng::kDeg2Rad, Vec3(1, 0, 0));
  b.AddBox({0, -0.05f, 0}, {0.03f, 0.1f, 0.07f});
  b.transform = Mat4(1.f);
  r.magazine = {"magazine", b.Build("rifle magazine"), Vec3(0, -0.035f, rl * 0.15f), st.metal};

  // Adds the barrel's offset, its length and the 0.01 by which the brake sticks out: 0.165 + 0.495
  // + 0.01 = 0.67 by default.
  r.muzzlePoint = {0, 0.012f, rl * 0.5f + bl + 0.01f};
  r.shellEjectPoint = {0.03f, 0.015f, 0.f};
  // On the scope's axis, 0.08 behind its rear end; z is -0.24 for the default 0.32 scope.
  r.scopeEyePoint = {0, scopeY, -sL * 0.5f - 0.08f};
  return r;
}

std::shared_ptr<eng::Mesh> RifleArms() {
  const Vec4 skin = Rgb255(214, 170, 140), sleeve = Rgb255(52, 58, 48);
  MeshBuilder b;
  auto box = [&](const Vec3& at, const Vec3& euler, const Vec3& size, const Vec4& c) {
    // Rotation applies before translation, so a box turns about its own centre and `at` stays that
    // centre. Both transform and colour are set on each call, so nothing needs resetting between
    // boxes.
    b.transform = glm::translate(Mat4(1.f), at) * glm::mat4_cast(eng::Euler(euler));
    b.color = c;
    b.AddBox(Vec3(0.f), size);
  };
  box(Vec3(0.02f, -0.07f, -0.04f), Vec3(20.f, 0.f, 0.f), Vec3(0.06f, 0.09f, 0.1f), skin);
  box(Vec3(0.09f, -0.13f, -0.25f), Vec3(15.f, -18.f, 0.f), Vec3(0.08f, 0.08f, 0.34f), sleeve);
  box(Vec3(-0.01f, -0.05f, 0.22f), Vec3(0.f, 0.f, -15.f), Vec3(0.07f, 0.06f, 0.11f), skin);
  box(Vec3(-0.11f, -0.14f, 0.06f), Vec3(12.f, 28.f, 0.f), Vec3(0.08f, 0.08f, 0.38f), sleeve);
  return b.Build("hands");
}

std::shared_ptr<eng::Mesh> Bullet(float length, float radius) {
  MeshBuilder b;
  b.color = Rgb255(190, 120, 60);
  b.AddCylinder({0, 0, 0}, {0, 0, length * 0.55f}, radius, 10);
  // The last 45% narrows to a point, because the far radius is zero.
  b.AddFrustum({0, 0, length * 0.55f}, {0, 0, length}, radius, 0.f, 10);
  return b.Build("bullet");
}

std::shared_ptr<eng::Mesh> CartridgeCase(float length, float radius) {
  MeshBuilder b;
  b.color = Rgb255(205, 160, 80);
  // The rim's 0.006 does not scale with length, so length must exceed 0.008 for the body, which
  // ends at 0.75 of it, to run forward.
  b.AddCylinder({0, 0, 0}, {0, 0, 0.006f}, radius * 1.1f, 10);  // rim
  b.AddCylinder({0, 0, 0.006f}, {0, 0, length * 0.75f}, radius, 10);
  b.AddFrustum({0, 0, length * 0.75f}, {0, 0, length * 0.85f}, radius, radius * 0.65f, 10, false);
  b.AddCylinder({0, 0, length * 0.85f}, {0, 0, length}, radius * 0.65f, 10);
  return b.Build("cartridge case");
}

}  // namespace models
