/*
 * Checks, decodes and holds pictures, and describes sprites as parts of them. Encoded bytes first
 * pass CheckHeader, which refuses other formats and oversized pictures before pixels are decoded;
 * a PNG then has its chunks verified, and only after that does stb decode. LoadImage and LoadFile
 * log why a picture was refused and return null. A texture holds four bytes per pixel, or one when
 * it is a coverage texture, and version_ rises whenever SetPixels replaces them.
 */
#include "ui/Texture.h"

#include <stb_image.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "core/Utf8.h"
#include "render/Renderer2D.h"

namespace eng::ui {

namespace {
// process-wide: renderers key their GPU copies by id, and textures may outlive an engine.
std::atomic<uint64_t> g_nextTextureId{1};

bool IsPng(std::span<const uint8_t> b) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

struct Crc32Table {
  uint32_t v[256];
  constexpr Crc32Table() : v() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // One step for each bit of the byte, using the reflected CRC-32 polynomial, so that Crc32
      // can handle a whole byte per lookup.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[n] = c;
    }
  }
};
constexpr Crc32Table kCrc32;

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = kCrc32.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  // The inverted start value and this final inversion are part of the CRC that PNG stores.
  return c ^ 0xFFFFFFFFu;
}

uint32_t ReadBigEndian(const uint8_t* p) {
  // Widened before shifting, because a byte promoted to int could shift into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The size the header declares, read here rather than by stb, which gives up on large sizes with
// a reason that does not name them. False when the header does not say.
bool DeclaredSize(std::span<const uint8_t> b, uint32_t& w, uint32_t& h) {
  if (IsPng(b)) {
    // IHDR must come first: 8 signature bytes and 4 length bytes put its type at 12, the width at
    // 16 and the height at 20.
    if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    w = ReadBigEndian(&b[16]);
    h = ReadBigEndian(&b[20]);
    return true;
  }
  // JPEG: the segments before the frame header each give their length.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    const size_t length = (size_t{b[at + 2]} << 8) | b[at + 3];
    // These markers start a frame header, except C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic coding settings), which share the range.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return false;
      // Marker, length and one precision byte take up 5 bytes; the height comes before the width.
      h = (uint32_t{b[at + 5]} << 8) | b[at + 6];
      w = (uint32_t{b[at + 7]} << 8) | b[at + 8];
      return true;
    }
    if (marker == 0xDA || length < 2) return false;  // image data before any frame header
    // The length counts its own two bytes but not the marker: a length of 16 moves on by 18.
    at += 2 + length;
  }
  return false;
}

// Every chunk from the signature to IEND: whole, and with the checksum its bytes give.
bool PngChunksIntact(std::span<const uint8_t> b, std::string& reason) {
  size_t at = 8;
  while (true) {
    // Length, type and checksum take 12 bytes even in an empty chunk. The position never passes
    // the end, so the subtraction cannot wrap; this relies on the caller having checked the
    // signature.
    if (b.size() - at < 12) {
      reason = "truncated before its end chunk";
      return false;
    }
    const uint32_t length = ReadBigEndian(&b[at]);
    // Compared by subtraction, since adding to a huge declared length could overflow.
    if (length > b.size() - at - 12) {
      reason = "truncated in a chunk";
      return false;
    }
    const uint8_t* type = &b[at + 4];
    // The checksum covers the type and the data, but not the length field.
    if (ReadBigEndian(type + 4 + length) != Crc32(type, 4 + size_t{length})) {
      reason = "bad checksum in chunk " + PrintableText(std::string_view(reinterpret_cast<const char*>(type), 4));
      return false;
    }
    at += 12 + size_t{length};
    if (std::memcmp(type, "IEND", 4) == 0) return true;
  }
}
}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), pixels_(std::move(rgba)), id_(g_nextTextureId++) {
  // Makes the buffer match the size: missing bytes become 255, surplus ones are dropped.
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 255);
}

std::shared_ptr<Texture2D> Texture2D::Coverage(int width, int height, std::vector<uint8_t> alpha) {
  // Built as a 1x1 colour texture to obtain an id, then given its real size and one byte per
  // pixel. Missing coverage is filled with 0, which means nothing drawn.
  auto t = std::make_shared<Texture2D>(0, 0, std::vector<uint8_t>(4, 0));
  t->width_ = width > 0 ? width : 1;
  t->height_ = height > 0 ? height : 1;
  t->coverage_ = true;
  alpha.resize(static_cast<size_t>(t->width_) * t->height_, 0);
  t->pixels_ = std::move(alpha);
  return t;
}

TextureHandle UploadTexture(Renderer2D& r, const Texture2D& t) {
  return t.coverage() ? r.CreateCoverageTexture(t.pixels().data(), t.width(), t.height())
                      : r.CreateTexture(t.pixels().data(), t.width(), t.height());
}

void Texture2D::SetPixels(std::vector<uint8_t> rgba) {
  // The dimensions stay as they are, so the new data is cut or padded to them.
  rgba.resize(static_cast<size_t>(width_) * height_ * (coverage_ ? 1 : 4), coverage_ ? 0 : 255);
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
  // stb takes the length as an int.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("too large");
  uint32_t dw = 0, dh = 0;
  // If the size cannot be found here, stb's reading of the header decides and the same limit is
  // applied again below.
  if (DeclaredSize(bytes, dw, dh) && (dw > kMaxSide || dh > kMaxSide))
    return fail(std::to_string(dw) + "x" + std::to_string(dh) + " is over " + std::to_string(kMaxSide) +
                " pixels a side");
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp))
    return fail(std::string("unreadable header (") + stbi_failure_reason() + ")");
  if (w <= 0 || h <= 0) return fail("empty picture");
  if (w > kMaxSide || h > kMaxSide)
    return fail(std::to_string(w) + "x" + std::to_string(h) + " is over " + std::to_string(kMaxSide) +
                " pixels a side");
  // The outputs are written only on success, and each of them may be null.
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const uint8_t> bytes, std::string* reason) {
  auto fail = [&](std::string r) {
    if (reason) *reason = std::move(r);
    return nullptr;
  };
  std::string why;
  int w = 0, h = 0;
  if (!CheckHeader(bytes, &w, &h, &why)) return fail(why);
  // stb reads past bad checksums and a missing end; a damaged transfer must not pass as a picture.
  if (IsPng(bytes) && !PngChunksIntact(bytes, why)) return fail("corrupt (" + why + ")");
  int dw = 0, dh = 0, comp = 0;
  // The 4 asks for RGBA whatever the file holds; comp receives the file's own channel count.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &dw, &dh, &comp, 4);
  if (!px) return fail(std::string("corrupt (") + stbi_failure_reason() + ")");
  // The limits were checked against the header's size, so a different decoded size is refused. The
  // buffer belongs to stb and is freed on both paths.
  if (dw != w || dh != h) {
    stbi_image_free(px);
    return fail("size changed while decoding");
  }
  std::vector<uint8_t> rgba(px, px + static_cast<size_t>(dw) * dh * 4);
  stbi_image_free(px);
  return std::make_shared<Texture2D>(dw, dh, std::move(rgba));
}

std::shared_ptr<Texture2D> Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string_view source) {
  std::string reason;
  auto texture = Decode(bytes, &reason);
  if (!texture) Log::Error("picture refused: " + std::string(source) + ": " + reason);
  return texture;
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
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (static_cast<uint64_t>(len) > kMaxEncodedBytes) {
    Log::Error("picture refused: " + path + ": " + std::to_string(len) + " bytes is over the limit of " +
               std::to_string(kMaxEncodedBytes));
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  in.read(reinterpret_cast<char*>(bytes.data()), len);
  // A read that falls short of len sets the fail state, so a file that shrank meanwhile is
  // refused. An empty file gets past this and is refused by CheckHeader.
  if (!in) {
    Log::Error("picture refused: " + path + ": cannot read the file");
    return nullptr;
  }
  return LoadImage(bytes, path);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  // A rectangle without area stands for the whole texture.
  if (rect.width <= 0 || rect.height <= 0)
    rect = {0.f, 0.f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  return s;
}

Vec2 Sprite::uvMin() const {
  if (!texture) return {0.f, 1.f};
  // The rectangle's y is flipped into v, so uvMin has the larger v. In a texture 100 high, y 20
  // and height 30 give 0.8 here and 0.5 in uvMax.
  return {rect.x / texture->width(), 1.f - rect.y / texture->height()};
}

Vec2 Sprite::uvMax() const {
  if (!texture) return {1.f, 0.f};
  return {(rect.x + rect.width) / texture->width(), 1.f - (rect.y + rect.height) / texture->height()};
}

}  // namespace eng::ui
