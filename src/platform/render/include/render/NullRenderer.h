#pragma once
// The renderer of headless runs: the same cameras, culling, overlays and 2D layer as the GL
// renderer, with nothing drawn. Each frame's results stay readable until the next frame.
#include <unordered_map>
#include <vector>

#include "render/RenderSystem.h"

namespace eng {

class NullRenderer : public RenderSystem {
 public:
  explicit NullRenderer(int width = 1280, int height = 720);

  void SetScreenSize(int width, int height);

  TextureHandle CreateTexture(const uint8_t* rgba, int width, int height) override;
  void UpdateTexture(TextureHandle tex, const uint8_t* rgba) override;
  void DestroyTexture(TextureHandle tex) override;
  size_t textureCount() const { return textures_.size(); }
  // Whether textures keep a copy of their pixels for TexturePixels. Off by default: a headless run
  // would hold a second copy of every picture the UI shows. Set it before the textures are made.
  bool keepPixels = false;
  // The pixels last given for a texture (empty unless keepPixels was set when they were), or null.
  const std::vector<uint8_t>* TexturePixels(TextureHandle tex) const;

  // The 2D submissions of the last frame, in order.
  const std::vector<Submission2D>& lastSubmissions() const { return last2D_; }

 protected:
  void Draw2D(const std::vector<Submission2D>& submissions) override { last2D_ = submissions; }
  bool HasTexture(TextureHandle t) const override { return textures_.count(t.id) > 0; }

 private:
  struct Tex {
    int width, height;
    std::vector<uint8_t> pixels;
  };
  std::unordered_map<uint32_t, Tex> textures_;
  uint32_t nextTexture_ = 1;
  std::vector<Submission2D> last2D_;
};

}  // namespace eng
