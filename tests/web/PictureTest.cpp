/*
 * Fetches pictures from the fixture's loopback server and checks what the finished transfer holds:
 * decoded pixels on success, or a null picture and a reason on refusal. Bad inputs start as valid
 * encoded pictures whose bytes are then damaged in memory. Each picture file is written to the
 * server's folder before its fetch begins, and results are read only after RunUntilDone has
 * stepped the engine to the end of the transfers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WebFixture.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

namespace {

using namespace eng;
using namespace eng::web;
using webtest::EncodePicture;
using webtest::WebTest;

// Width and height sit big-endian at offsets 16 and 20, after the 8-byte signature and the header
// chunk's length and type. 30000 is 0x7530, so it is written as 00 00 75 30. The chunk's checksum
// is left as it was, so the size refusal expected below relies on the size being looked at before
// that checksum.
void SetPngSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
}

// Searches from byte 2, past the start marker, for the baseline frame header FF C0. Two length
// bytes and one precision byte follow the marker, then the height comes before the width.
void SetJpegSize(std::vector<uint8_t>& jpg, uint16_t w, uint16_t h) {
  for (size_t i = 2; i + 9 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
      jpg[i + 5] = static_cast<uint8_t>(h >> 8);
      jpg[i + 6] = static_cast<uint8_t>(h);
      jpg[i + 7] = static_cast<uint8_t>(w >> 8);
      jpg[i + 8] = static_cast<uint8_t>(w);
      return;
    }
  FAIL() << "no frame header";
}

TEST_F(WebTest, PicturesArriveDecoded) {
  server.WriteFile("menuad.png", EncodePicture(true, 40, 20));
  server.WriteFile("tile.jpg", EncodePicture(false, 32, 16));
  auto png = FetchPicture(server.Url("/files/menuad.png"));
  auto jpg = FetchPicture(server.Url("/files/tile.jpg"));
  ASSERT_TRUE(RunUntilDone({png, jpg}));
  ASSERT_TRUE(png->ok()) << png->error();
  ASSERT_TRUE(png->picture());
  EXPECT_EQ(png->picture()->width(), 40);
  EXPECT_EQ(png->picture()->height(), 20);
  // Byte 1 is the first pixel's green, which EncodePicture sets to 120. PNG is lossless, so it can
  // be compared exactly.
  EXPECT_EQ(png->picture()->pixels()[1], 120);
  EXPECT_TRUE(png->text().empty()) << "the encoded bytes are dropped once decoded";
  ASSERT_TRUE(jpg->ok()) << jpg->error();
  EXPECT_EQ(jpg->picture()->width(), 32);
}

TEST_F(WebTest, CorruptPicturesAreRefusedWithTheUiChecks) {
  std::vector<uint8_t> badChecksum = EncodePicture(true, 16, 16);
  // The closing IEND chunk takes 12 bytes, so size - 13 is the last byte before it.
  badChecksum[badChecksum.size() - 13] ^= 0x40;  // the last data chunk's checksum
  std::vector<uint8_t> jpeg = EncodePicture(false, 64, 64);
  std::vector<uint8_t> truncatedJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));
  // Drops just the two-byte end marker; the picture data before it is whole.
  std::vector<uint8_t> jpegWithoutEnd(jpeg.begin(), jpeg.end() - 2);
  std::vector<uint8_t> huge = EncodePicture(true, 4, 4);
  SetPngSize(huge, 30000, 30000);
  std::vector<uint8_t> hugeJpeg = EncodePicture(false, 8, 8);
  SetJpegSize(hugeJpeg, 30000, 30000);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"badcrc.png", badChecksum, "bad checksum"},
      {"truncated.jpg", truncatedJpeg, "corrupt"},
      {"noend.jpg", jpegWithoutEnd, "corrupt"},
      {"huge.png", huge, "30000x30000 is over 4096 pixels a side"},
      {"huge.jpg", hugeJpeg, "30000x30000 is over 4096 pixels a side"},
      {"gif.png", {gif.begin(), gif.end()}, "not a PNG or JPEG picture"},
      {"empty.png", {}, "no data"},
  };
  Log::Capture log;
  std::vector<std::shared_ptr<Transfer>> all;
  for (const Case& c : cases) {
    server.WriteFile(c.name, c.bytes);
    all.push_back(FetchPicture(server.Url(std::string("/files/") + c.name)));
  }
  ASSERT_TRUE(RunUntilDone(all));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_FALSE(all[i]->ok()) << c.name;
    EXPECT_EQ(all[i]->picture(), nullptr) << c.name;
    // The download itself succeeded, so the refusal comes from the picture check and not from
    // HTTP.
    EXPECT_EQ(all[i]->httpStatus(), 200) << c.name;
    EXPECT_NE(all[i]->error().find(c.reason), std::string::npos) << c.name << ": " << all[i]->error();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "picture refused: " + server.Url(std::string("/files/") + c.name)))
        << c.name;
  }
}

TEST_F(WebTest, APictureOverItsCapIsNotDecoded) {
  // One byte more than 4 * 1024 * 1024 = 4194304.
  auto big = FetchPicture(server.Url("/bytes/4194305"));
  auto failed = FetchPicture(server.Url("/status/404"));
  ASSERT_TRUE(RunUntilDone({big, failed}));
  EXPECT_EQ(big->error(), "the body is over the cap of 4194304 bytes");
  EXPECT_EQ(failed->error(), "HTTP 404");
  EXPECT_EQ(failed->picture(), nullptr);
}

}  // namespace
