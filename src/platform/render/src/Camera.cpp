/*
 * Keeps the list of enabled cameras and converts between world space, viewport fractions and
 * screen pixels. The pixel rectangle comes from the current renderer's screen size, the aspect
 * from that rectangle, and the projection and both viewport conversions from the aspect. None of
 * it is cached, so a resize or a moved transform shows in the next call. main() searches the
 * registry that OnEnabled and OnDisabled maintain.
 */
#include "render/Camera.h"

#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "RenderRegistry.h"
#include "render/RenderSystem.h"

namespace eng {

namespace detail {
RenderRegistry& RenderRegistry::Get() {
  static RenderRegistry r;
  return r;
}
}  // namespace detail

Vec2 CurrentScreenSize() {
  if (auto* r = RenderSystem::Current()) return r->screenSize();
  return {1280.f, 720.f};
}

namespace {
// Engine camera space (+Z ahead) to OpenGL eye space (-Z ahead).
const Mat4 kFlipZ = glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f));
}  // namespace

// A camera destroyed while still enabled must leave the registry here, or main() would follow a
// dangling pointer.
Camera::~Camera() {
  if (registered_) detail::RenderRegistry::Remove(detail::RenderRegistry::Get().cameras, this);
}

void Camera::OnEnabled() {
  detail::RenderRegistry::Add(detail::RenderRegistry::Get().cameras, this);
  registered_ = true;
}

void Camera::OnDisabled() {
  detail::RenderRegistry::Remove(detail::RenderRegistry::Get().cameras, this);
  registered_ = false;
}

// Clamps the two edges, not the width: x -0.25 with width 1 covers 0 to 0.75, which is 960 of 1280
// pixels.
PixelRect Camera::pixelRect() const {
  Vec2 s = CurrentScreenSize();
  float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
  float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
  return {std::round(x0 * s.x), std::round(y0 * s.y), std::round((x1 - x0) * s.x), std::round((y1 - y0) * s.y)};
}

float Camera::aspect() const {
  PixelRect r = pixelRect();
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.f;
}

float Camera::CullDistanceFor(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return farClipPlane;
  float d = layerCullDistances[layer];
  return d > 0 ? std::min(d, farClipPlane) : farClipPlane;
}

// Built from position and rotation only, so the object's scale never distorts the view.
Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::toMat4(t.rotation());
  return glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
  float fov = Clamp(fieldOfView, 0.01f, 179.f);
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  return glm::perspective(fov * kDeg2Rad, aspect(), n, f);
}

Mat4 Camera::viewProjectionMatrix() const { return projectionMatrix() * kFlipZ * worldToCameraMatrix(); }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec3 local = Vec3(worldToCameraMatrix() * Vec4(world, 1.f));
  float t = std::tan(Clamp(fieldOfView, 0.01f, 179.f) * 0.5f * kDeg2Rad);
  float z = local.z;
  // Keeps the divisions below finite for points in the camera's own plane; the returned depth is
  // the unclamped one.
  if (std::abs(z) < 1e-7f) z = z < 0 ? -1e-7f : 1e-7f;
  float nx = local.x / (z * t * aspect());
  float ny = local.y / (z * t);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, local.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
  float t = std::tan(Clamp(fieldOfView, 0.01f, 179.f) * 0.5f * kDeg2Rad);
  Vec3 local((v.x * 2.f - 1.f) * t * aspect() * v.z, (v.y * 2.f - 1.f) * t * v.z, v.z);
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

Camera* Camera::main() {
  for (Camera* c : detail::RenderRegistry::Get().cameras)
    if (c->enabledAndActive() && c->sceneObject().HasTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace eng
