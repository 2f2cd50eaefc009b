#pragma once
// Pictures for the UI: RGBA pixels kept in memory and uploaded to the renderer when first drawn.
//
// Decoding accepts PNG and JPEG only, at most 4096 pixels a side and kMaxEncodedBytes of input;
// the header is checked before anything is decoded, and a PNG's chunks (their lengths and
// checksums, up to its end chunk) before its pixels. A refused picture logs an error naming the
// source and the reason and yields null.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Renderer2D.h"
#include "ui/LayoutRect.h"

namespace eng::ui {

class Texture2D {
 public:
  static constexpr int kMaxSide = 4096;
  static constexpr size_t kMaxEncodedBytes = 32u << 20;

  // Pixels are RGBA8, rows top to bottom; a short or missing buffer is filled with white.
  Texture2D(int width, int height, std::vector<uint8_t> rgba = {});
  // One byte of coverage a pixel, drawn as white of that opacity (the glyph atlases): a quarter of
  // the memory of the same picture in RGBA. A short buffer is filled with 0 (clear).
  static std::shared_ptr<Texture2D> Coverage(int width, int height, std::vector<uint8_t> alpha);

  // `source` names the picture in error messages (a file name or a URL).
  static std::shared_ptr<Texture2D> LoadImage(std::span<const uint8_t> bytes, std::string_view source = "image");
  // The same checks and decoding without a log line: null with the reason. Safe on any thread
  // (downloads decode off the main thread and report on it).
  static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> bytes, std::string* reason);
  static std::shared_ptr<Texture2D> LoadFile(const std::string& path);
  // Reads only the header: true with the size for a PNG or JPEG within the limits, else false
  // with the reason.
  static bool CheckHeader(std::span<const uint8_t> bytes, int* width, int* height, std::string* reason);

  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA8, or one byte a pixel when coverage().
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool coverage() const { return coverage_; }
  // Replaces the pixels (same size and kind); the renderer's copy follows at the next draw.
  void SetPixels(std::vector<uint8_t> rgba);
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t id_;
  uint64_t version_ = 1;
  bool coverage_ = false;
};

// The renderer's copy of `t`, made as its kind asks (RGBA or coverage).
TextureHandle UploadTexture(Renderer2D& r, const Texture2D& t);

// A region of a texture (pixels, origin at the texture's lower-left corner) with a pivot.
struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect rect;
  Vec2 pivot{0.5f, 0.5f};

  // The whole texture when `rect` is empty.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f});
  // Texture coordinates (u right, v down from the top row) of the region's lower-left and
  // upper-right corners.
  Vec2 uvMin() const;
  Vec2 uvMax() const;
  float aspect() const { return rect.height > 0 ? rect.width / rect.height : 1.f; }
};

}  // namespace eng::ui
