#include "ui/Texture.h"

#include <stb_image.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/Log.h"

namespace eng::ui {

namespace {
std::atomic<uint64_t> g_nextTextureId{1};

bool IsPng(std::span<const uint8_t> b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), pixels_(std::move(rgba)), id_(g_nextTextureId++) {
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 255);
}

void Texture2D::SetPixels(std::vector<uint8_t> rgba) {
  rgba.resize(static_cast<size_t>(width_) * height_ * 4, 255);
  pixels_ = std::move(rgba);
  ++version_;
}

bool Texture2D::CheckHeader(std::span<const uint8_t> bytes, int* width, int* height, std::string* reason) {
  auto fail = [&](std::string r) {
    if (reason) *reason = std::move(r);
    return false;
  };
  if (bytes.empty()) return fail("no data");
  if (bytes.size() > kMaxEncodedBytes)
    return fail(std::to_string(bytes.size()) + " bytes is over the limit of " + std::to_string(kMaxEncodedBytes));
  if (!IsPng(bytes) && !IsJpeg(bytes)) return fail("not a PNG or JPEG picture");
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("too large");
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp))
    return fail(std::string("unreadable header (") + stbi_failure_reason() + ")");
  if (w <= 0 || h <= 0) return fail("empty picture");
  if (w > kMaxSide || h > kMaxSide)
    return fail(std::to_string(w) + "x" + std::to_string(h) + " is over " + std::to_string(kMaxSide) +
                " pixels a side");
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

std::shared_ptr<Texture2D> Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string_view source) {
  std::string reason;
  int w = 0, h = 0;
  if (!CheckHeader(bytes, &w, &h, &reason)) {
    Log::Error("picture refused: " + std::string(source) + ": " + reason);
    return nullptr;
  }
  int dw = 0, dh = 0, comp = 0;
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &dw, &dh, &comp, 4);
  if (!px) {
    Log::Error("picture refused: " + std::string(source) + ": corrupt (" + stbi_failure_reason() + ")");
    return nullptr;
  }
  if (dw != w || dh != h) {
    stbi_image_free(px);
    Log::Error("picture refused: " + std::string(source) + ": size changed while decoding");
    return nullptr;
  }
  std::vector<uint8_t> rgba(px, px + static_cast<size_t>(dw) * dh * 4);
  stbi_image_free(px);
  return std::make_shared<Texture2D>(dw, dh, std::move(rgba));
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("picture refused: " + path + ": cannot open the file");
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  std::streamoff len = in.tellg();
  in.seekg(0, std::ios::beg);
  if (len < 0) {
    Log::Error("picture refused: " + path + ": cannot read the file");
    return nullptr;
  }
  if (static_cast<uint64_t>(len) > kMaxEncodedBytes) {
    Log::Error("picture refused: " + path + ": " + std::to_string(len) + " bytes is over the limit of " +
               std::to_string(kMaxEncodedBytes));
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  in.read(reinterpret_cast<char*>(bytes.data()), len);
  if (!in) {
    Log::Error("picture refused: " + path + ": cannot read the file");
    return nullptr;
  }
  return LoadImage(bytes, path);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  if (rect.width <= 0 || rect.height <= 0)
    rect = {0.f, 0.f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  return s;
}

Vec2 Sprite::uvMin() const {
  if (!texture) return {0.f, 1.f};
  return {rect.x / texture->width(), 1.f - rect.y / texture->height()};
}

Vec2 Sprite::uvMax() const {
  if (!texture) return {1.f, 0.f};
  return {(rect.x + rect.width) / texture->width(), 1.f - (rect.y + rect.height) / texture->height()};
}

}  // namespace eng::ui
