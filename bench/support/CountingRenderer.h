#pragma once
// A 2D renderer that draws nothing and counts the vertices it is given: for benchmarks of what the
// UI and the web view build each frame, without a window.
#include <cstddef>
#include <cstdint>

#include "render/Renderer2D.h"

namespace bench {

class CountingRenderer : public eng::Renderer2D {
 public:
  explicit CountingRenderer(eng::Vec2 screen) : screen_(screen) {}
  size_t vertices = 0;
  eng::TextureHandle CreateTexture(const uint8_t*, int w, int h) override { return {++next_, w, h}; }
  void UpdateTexture(eng::TextureHandle, const uint8_t*) override {}
  void DestroyTexture(eng::TextureHandle) override {}
  void SubmitTriangles(const eng::Vertex2D*, size_t n, eng::TextureHandle, eng::ScissorRect) override {
    vertices += n;
  }
  eng::Vec2 screenSize() const override { return screen_; }

 private:
  eng::Vec2 screen_;
  uint32_t next_ = 0;
};

}  // namespace bench
