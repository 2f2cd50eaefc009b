#pragma once
// Bullet holes: small dark quads lying on surfaces, lifted a little along the surface normal.
// The count is capped: adding past the cap replaces the oldest. Owned by the renderer; ages on
// the scaled clock.
#include <cstdint>
#include <deque>

#include "core/Math.h"

namespace eng {

struct Decal {
  uint64_t id = 0;
  Vec3 point{0.f};
  Vec3 normal{0.f, 1.f, 0.f};  // unit
  float size = 0.1f;           // side length
  float rotation = 0.f;        // degrees about the normal
  float age = 0.f;
  float lifetime = 0.f;        // <= 0: until pushed out by the cap
  Vec4 color{0.06f, 0.05f, 0.05f, 0.9f};
  // Faded over the last fifth of the lifetime.
  float alpha() const;
};

class DecalSystem {
 public:
  static constexpr size_t kDefaultCapacity = 64;
  static constexpr float kLift = 0.01f;  // along the normal, against depth fighting

  // The current renderer's decals, or null without a renderer.
  static DecalSystem* Get();

  // Returns the new decal's id, or 0 (with a logged error) for a zero normal or a size <= 0.
  uint64_t Add(const Vec3& point, const Vec3& normal, float size = 0.1f, float lifetime = 30.f,
               float rotationDegrees = 0.f);
  uint64_t Add(const Vec3& point, const Vec3& normal, float size, float lifetime, float rotationDegrees,
               const Vec4& color);
  bool Remove(uint64_t id);
  void Clear() { decals_.clear(); }

  // Drops the oldest when shrinking below the current count. A capacity of 0 is refused.
  void SetCapacity(size_t capacity);
  size_t capacity() const { return capacity_; }
  size_t count() const { return decals_.size(); }
  const std::deque<Decal>& decals() const { return decals_; }  // oldest first

  void Advance(float dt);
  // The four corners of a decal's quad, lifted off its surface.
  static void Corners(const Decal& d, Vec3 out[4]);

 private:
  std::deque<Decal> decals_;
  size_t capacity_ = kDefaultCapacity;
  uint64_t nextId_ = 1;
};

}  // namespace eng
