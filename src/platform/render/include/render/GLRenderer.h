#pragma once
// The OpenGL 3.3 renderer. Needs an open Window whose context is current. Static renderers are
// merged per texture with their colours baked and drawn with one multi-draw per batch and camera
// (each renderer still culled on its own, near to far); the others are instanced per mesh. Frames are presented at the end of
// OnRender unless swapping is left to the program.
#include <memory>
#include <string>
#include <vector>

#include "render/RenderSystem.h"
#include "render/Window.h"

namespace eng {

struct GLRendererOptions {
  bool swapEachFrame = true;  // present at the end of OnRender
};

class GLRenderer : public RenderSystem {
 public:
  explicit GLRenderer(Window& window, GLRendererOptions options = {});
  ~GLRenderer() override;

  // False when the window was not open or the shaders did not build (logged); nothing is drawn.
  bool ok() const;
  const std::string& rendererName() const;

  void OnFrameBegin() override;

  // Draws the current frame again and writes it as a PNG. False with the reason on failure.
  bool Screenshot(const std::string& path, std::string* error = nullptr);
  // The current frame's pixels, RGBA rows top to bottom.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  TextureHandle CreateTexture(const uint8_t* rgba, int width, int height) override;
  // One channel, read by the 2D shader as white of that opacity (the texture's swizzle).
  TextureHandle CreateCoverageTexture(const uint8_t* alpha, int width, int height) override;
  void UpdateTexture(TextureHandle tex, const uint8_t* rgba) override;
  void DestroyTexture(TextureHandle tex) override;

  size_t staticBatchCount() const;
  // The share of the screen's size the 3D view was last drawn at (RenderQuality's render scale,
  // lowered while frames cost too much when the quality allows it).
  float renderScale() const override;

 protected:
  void BeginFrame() override;
  void PrepareItems(const std::vector<Item>& items) override;
  void DrawCamera(const View& view, const std::vector<const Item*>& visible,
                  const std::vector<ParticleSystem*>& particles) override;
  void Draw2D(const std::vector<Submission2D>& submissions) override;
  void EndFrame() override;
  bool HasTexture(TextureHandle t) const override;

 private:
  void ResolveScene();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Window& window_;
  GLRendererOptions options_;
  bool suppressSwap_ = false;
  // The window's content area (screen_ is its size) and the whole drawable, in pixels.
  struct {
    int x = 0, y = 0;
  } origin_;
  struct {
    int x = 0, y = 0;
  } drawable_;
};

}  // namespace eng
