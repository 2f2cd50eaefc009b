#pragma once
// Small value types shared by the renderer's parts: bounds, rays, CPU-side textures, materials.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace eng {

// Axis-aligned box. An empty box (min > max) grows from the first point encapsulated.
struct Aabb {
  Vec3 min{1e30f};
  Vec3 max{-1e30f};

  Aabb() = default;
  Aabb(const Vec3& mn, const Vec3& mx) : min(mn), max(mx) {}

  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return empty() ? Vec3(0.f) : max - min; }
  Vec3 extents() const { return size() * 0.5f; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Aabb& b) {
    if (b.empty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  // The box around this one after an affine transform.
  Aabb Transformed(const Mat4& m) const;
};

// RGBA8 pixels on the CPU (rows top to bottom), fixed once made. Renderers upload it on first use,
// so one texture may be shared by many materials and outlive a renderer.
class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba);
  // Null (with a logged error) when the size and the pixel count disagree.
  static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba, std::string name = {});

  std::string name;
  bool repeat = true;   // wrap, else clamp to edge
  bool smooth = true;   // linear filtering with mipmaps, else nearest

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

// How a surface looks: colour (times vertex colours, times the texture), lit by the sun or not.
struct Material {
  Vec4 color{1.f};
  std::shared_ptr<Texture> texture;
  bool unlit = false;
  // Blended with what is behind it and drawn after every opaque surface of its camera.
  bool transparent = false;
  std::string name;

  static std::shared_ptr<Material> Create(const Vec4& color, std::shared_ptr<Texture> texture = nullptr,
                                          bool unlit = false);
};

// Colour helpers (components 0..1).
inline Vec4 Rgb255(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

}  // namespace eng
