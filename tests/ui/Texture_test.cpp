/*
 * Checks which encoded pictures Texture2D accepts and what it logs for those it refuses. Encode
 * makes valid PNG or JPEG bytes in memory, and the tests then cut, flip or overwrite bytes to
 * reach one particular refusal each. Log::Capture collects the messages, so a null result alone is
 * not enough: the reason has to match too.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"
#include "ui/Texture.h"

namespace {

using eng::Log;
using eng::LogLevel;
using eng::ui::Texture2D;

// Red follows the byte index and wraps at 256, while green, blue and alpha are constant. JPEG is
// lossy, so exact pixel values are compared only for PNG.
std::vector<uint8_t> Encode(bool png, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<uint8_t>(i);
    px[i + 1] = 200;
    px[i + 2] = 10;
    px[i + 3] = 255;
  }
  px[0] = 255;  // the first (top-left) pixel is red-ish
  std::vector<uint8_t> out;
  // stb may call this several times for one picture, so it appends; ctx is the address of out.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (png)
    stbi_write_png_to_func(sink, &out, w, h, 4, px.data(), w * 4);
  else
    stbi_write_jpg_to_func(sink, &out, w, h, 4, px.data(), 90);
  return out;
}

// A PNG has 8 signature bytes, then the header chunk's length and type, so the width starts at
// byte 16 and the height at 20, both big-endian: 4096 is stored as 0, 0, 16, 0. The chunk's
// checksum is left as it was.
void SetPngSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
}

TEST(Pictures, PngAndJpegDecodeToRgbaRowsFromTheTop) {
  auto png = Texture2D::LoadImage(Encode(true, 3, 2), "png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 3);
  EXPECT_EQ(png->height(), 2);
  ASSERT_EQ(png->pixels().size(), 3u * 2 * 4);
  EXPECT_EQ(png->pixels()[0], 255);
  EXPECT_EQ(png->pixels()[1], 200);
  auto jpg = Texture2D::LoadImage(Encode(false, 16, 8), "jpg");
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->width(), 16);
  EXPECT_EQ(jpg->height(), 8);
  int w = 0, h = 0;
  std::vector<uint8_t> big = Encode(true, 4, 4);
  SetPngSize(big, 4096, 4096);
  // Only the header is examined here; the data behind it still holds 4 x 4 pixels.
  EXPECT_TRUE(Texture2D::CheckHeader(big, &w, &h, nullptr)) << "4096 a side is allowed";
}

TEST(Pictures, RefusedPicturesLogAnErrorAndYieldNothing) {
  std::vector<uint8_t> wide = Encode(true, 4, 4);
  SetPngSize(wide, 5000, 10);
  std::vector<uint8_t> tall = Encode(true, 4, 4);
  // One past the largest side allowed.
  SetPngSize(tall, 10, 4097);
  std::vector<uint8_t> enormous = Encode(true, 4, 4);
  SetPngSize(enormous, 30000, 30000);  // stb alone would not say why
  std::vector<uint8_t> truncatedPng = Encode(true, 64, 64);
  // The signature and header chunk take 33 bytes, so the size is readable and the cut falls in
  // what follows.
  truncatedPng.resize(60);
  std::vector<uint8_t> truncatedJpg = Encode(false, 64, 64);
  // Ends before the frame header, where a JPEG keeps its size.
  truncatedJpg.resize(24);
  std::vector<uint8_t> garbledPng = Encode(true, 64, 64);
  // Byte 41 is the first of the pixel data: 8 for the signature, 25 for the header chunk, 8 for
  // the next length and type. The last 12 bytes, the end chunk, stay intact.
  for (size_t i = 41; i < garbledPng.size() - 12; ++i) garbledPng[i] ^= 0x5A;
  std::vector<uint8_t> badChecksum = Encode(true, 8, 8);
  badChecksum[29] ^= 0x01;  // the header chunk's checksum: stb alone would decode it
  std::vector<uint8_t> noEnd = Encode(true, 8, 8);
  noEnd.resize(noEnd.size() - 12);
  std::vector<uint8_t> huge(Texture2D::kMaxEncodedBytes + 1, 0);
  // The PNG signature makes the byte count the reason for refusal, not the format.
  std::memcpy(huge.data(), Encode(true, 1, 1).data(), 8);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00";
  const std::string bmp = "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00";
  const std::string html = "<html>not found</html>";

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "no data"},
      {"gif", {gif.begin(), gif.end()}, "not a PNG or JPEG"},
      {"bmp", {bmp.begin(), bmp.end()}, "not a PNG or JPEG"},
      {"an error page", {html.begin(), html.end()}, "not a PNG or JPEG"},
      {"too wide", wide, "over 4096 pixels a side"},
      {"too tall", tall, "over 4096 pixels a side"},
      {"enormous", enormous, "30000x30000 is over 4096 pixels a side"},
      {"too many bytes", huge, "over the limit"},
      {"truncated png", truncatedPng, "corrupt"},
      {"truncated jpeg", truncatedJpg, "unreadable header"},
      {"garbled png", garbledPng, "corrupt"},
      {"png with a bad checksum", badChecksum, "bad checksum in chunk IHDR"},
      {"png without its end", noEnd, "truncated before its end chunk"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so an earlier message cannot satisfy a later check.
    Log::Capture cap;
    EXPECT_EQ(Texture2D::LoadImage(c.bytes, c.name), nullptr) << c.name;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("picture refused: ") + c.name)) << c.name;
    EXPECT_TRUE(cap.Contains(c.reason)) << c.name << ": " << (cap.lines().empty() ? "" : cap.lines().back().text);
  }
}

TEST(Pictures, MissingFilesAreRefused) {
  Log::Capture cap;
  EXPECT_EQ(Texture2D::LoadFile("/nonexistent/menu_ad.png"), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "/nonexistent/menu_ad.png: cannot open"));
}

}  // namespace
