#pragma once
// What the UI canvas and the screen overlays need from the renderer: textures, and triangles in
// screen pixels (origin top left, y down) drawn over the 3D view in the order they are submitted
// within a frame. The GL renderer and the headless null renderer both implement it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace eng {

struct TextureHandle {
  uint32_t id = 0;
  int width = 0;
  int height = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle& o) const { return id == o.id; }
};

struct Vertex2D {
  Vec2 pos;   // screen pixels
  Vec2 uv;    // texture coordinates; ignored without a texture
  Vec4 color; // multiplied with the texture (premultiplied alpha is not assumed)
};

struct ScissorRect {
  int x = 0, y = 0, w = 0, h = 0;  // screen pixels; w or h 0 = no clipping
};

class Renderer2D {
 public:
  virtual ~Renderer2D() = default;
  // RGBA8 pixels, rows top to bottom.
  virtual TextureHandle CreateTexture(const uint8_t* rgba, int width, int height) = 0;
  // One byte of coverage a pixel, drawn as white of that opacity: glyph atlases, in a quarter of
  // the memory. Not updated in place (make a new one). By default expanded to RGBA.
  virtual TextureHandle CreateCoverageTexture(const uint8_t* alpha, int width, int height) {
    if (!alpha || width <= 0 || height <= 0) return CreateTexture(nullptr, width, height);
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) rgba[i * 4 + 3] = alpha[i];
    return CreateTexture(rgba.data(), width, height);
  }
  // The texture's own kind of pixels (RGBA8 for CreateTexture's).
  virtual void UpdateTexture(TextureHandle tex, const uint8_t* rgba) = 0;
  virtual void DestroyTexture(TextureHandle tex) = 0;
  // A triangle list (count a multiple of 3), drawn this frame.
  virtual void SubmitTriangles(const Vertex2D* vertices, size_t count, TextureHandle tex, ScissorRect clip = {}) = 0;
  // Size of the drawable area in pixels.
  virtual Vec2 screenSize() const = 0;
};

}  // namespace eng
