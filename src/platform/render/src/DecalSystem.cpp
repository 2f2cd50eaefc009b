/*
 * Keeps a bounded queue of surface marks, oldest first, ages them and works out the square each
 * one covers. Add drops marks from the front to make room, and Advance removes those whose
 * lifetime has run out without disturbing the order. Ids count upwards and 0 means that nothing
 * was added.
 */
#include "render/DecalSystem.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "render/RenderSystem.h"

namespace eng {

float Decal::alpha() const {
  if (lifetime <= 0) return color.w;
  // The last fifth of the lifetime fades out: with lifetime 10 the fade starts at 8, and at age 9
  // half the opacity is left.
  float fadeStart = lifetime * 0.8f;
  if (age <= fadeStart) return color.w;
  return color.w * Clamp01((lifetime - age) / (lifetime - fadeStart));
}

DecalSystem* DecalSystem::Get() {
  auto* r = RenderSystem::Current();
  return r ? &r->decals() : nullptr;
}

uint64_t DecalSystem::Add(const Vec3& point, const Vec3& normal, float size, float lifetime, float rotation) {
  return Add(point, normal, size, lifetime, rotation, Decal{}.color);
}

uint64_t DecalSystem::Add(const Vec3& point, const Vec3& normal, float size, float lifetime, float rotation,
                          const Vec4& color) {
  float len = glm::length(normal);
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(len > 1e-6f) || !std::isfinite(len)) {
    Log::Error("decal not added: its surface normal is zero");
    return 0;
  }
  if (!(size > 0)) {
    Log::Error("decal not added: size " + std::to_string(size) + " is not positive");
    return 0;
  }
  while (decals_.size() >= capacity_) decals_.pop_front();
  Decal d;
  d.id = nextId_++;
  d.point = point;
  d.normal = normal / len;
  d.size = size;
  d.rotation = rotation;
  d.lifetime = lifetime;
  d.color = color;
  decals_.push_back(d);
  return d.id;
}

bool DecalSystem::Remove(uint64_t id) {
  auto it = std::find_if(decals_.begin(), decals_.end(), [&](const Decal& d) { return d.id == id; });
  if (it == decals_.end()) return false;
  decals_.erase(it);
  return true;
}

void DecalSystem::SetCapacity(size_t capacity) {
  if (capacity == 0) {
    Log::Error("decal capacity must be at least 1; keeping " + std::to_string(capacity_));
    return;
  }
  capacity_ = capacity;
  while (decals_.size() > capacity_) decals_.pop_front();
}

void DecalSystem::Advance(float dt) {
  for (Decal& d : decals_) d.age += dt;
  decals_.erase(std::remove_if(decals_.begin(), decals_.end(),
                               [](const Decal& d) { return d.lifetime > 0 && d.age >= d.lifetime; }),
                decals_.end());
}

void DecalSystem::Corners(const Decal& d, Vec3 out[4]) {
  Vec3 n = d.normal;
  // A normal close to vertical would make the cross product with up almost zero, so such normals
  // take forward as the reference.
  Vec3 ref = std::abs(n.y) < 0.95f ? vec3::up : vec3::forward;
  Vec3 u = Normalized(glm::cross(ref, n));
  Vec3 v = glm::cross(n, u);
  float c = std::cos(d.rotation * kDeg2Rad), s = std::sin(d.rotation * kDeg2Rad);
  Vec3 ru = (u * c + v * s) * (d.size * 0.5f);
  Vec3 rv = (v * c - u * s) * (d.size * 0.5f);
  Vec3 o = d.point + n * kLift;
  // Ordered so that cross(out[1] - out[0], out[3] - out[0]) is the normal.
  out[0] = o - ru - rv;
  out[1] = o + ru - rv;
  out[2] = o + ru + rv;
  out[3] = o - ru + rv;
}

}  // namespace eng
