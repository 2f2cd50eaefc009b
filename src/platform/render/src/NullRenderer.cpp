/*
 * Keeps the screen size and a table of textures in memory, with no graphics calls. Texture ids
 * come from a counter, and pixel contents are stored just when keepPixels is set, so that
 * TexturePixels can hand them back.
 */
#include "render/NullRenderer.h"

#include "core/Log.h"

namespace eng {

NullRenderer::NullRenderer(int width, int height) { SetScreenSize(width, height); }

// A refused size leaves screen_ as it was. The constructor comes through here too, so a bad size
// there keeps the member's initial value.
void NullRenderer::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("screen size " + std::to_string(width) + "x" + std::to_string(height) + " refused; keeping " +
               std::to_string(int(screen_.x)) + "x" + std::to_string(int(screen_.y)));
    return;
  }
  screen_ = {float(width), float(height)};
}

TextureHandle NullRenderer::CreateTexture(const uint8_t* rgba, int width, int height) {
  if (!rgba || width <= 0 || height <= 0) {
    Log::Error("texture not created: " + std::to_string(width) + "x" + std::to_string(height) +
               (rgba ? "" : " without pixels"));
    return {};
  }
  uint32_t id = nextTexture_++;
  Tex& t = textures_[id] = Tex{width, height, {}};
  // Copies the bytes, so the caller may free its buffer afterwards. Four bytes per pixel are read,
  // 16 for a 2x2 texture.
  if (keepPixels) t.pixels.assign(rgba, rgba + size_t(width) * height * 4);
  return {id, width, height};
}

// The size given at creation still applies, so rgba must hold that many pixels. Without keepPixels
// the call is checked and nothing is stored.
void NullRenderer::UpdateTexture(TextureHandle tex, const uint8_t* rgba) {
  auto it = textures_.find(tex.id);
  if (it == textures_.end() || !rgba) {
    Log::Error("texture " + std::to_string(tex.id) + " not updated: " + (rgba ? "it does not exist" : "no pixels"));
    return;
  }
  if (keepPixels) it->second.pixels.assign(rgba, rgba + size_t(it->second.width) * it->second.height * 4);
}

void NullRenderer::DestroyTexture(TextureHandle tex) {
  if (!tex) return;
  if (!textures_.erase(tex.id)) Log::Warning("texture " + std::to_string(tex.id) + " destroyed twice or never made");
}

// Null means an unknown texture, while an empty vector means it was made without keepPixels. The
// pointer leads into textures_, so do not hold it past DestroyTexture.
const std::vector<uint8_t>* NullRenderer::TexturePixels(TextureHandle tex) const {
  auto it = textures_.find(tex.id);
  return it == textures_.end() ? nullptr : &it->second.pixels;
}

}  // namespace eng
