#pragma once
// The movie files the video tests read: the bundled splash movie, a sound without pictures, and
// files written for one test process (CTest runs the cases side by side).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "video/MovieFile.h"

namespace eng::test {

inline std::string SplashMovie() { return std::string(SNIPER_DATA_DIR) + "/SplashVideo.mp4"; }
inline std::string SoundFile() { return std::string(SNIPER_DATA_DIR) + "/sounds/button.wav"; }

inline std::filesystem::path TempDir() {
  return std::filesystem::temp_directory_path() / ("sniper_video_tests_" + std::to_string(getpid()));
}

inline std::string TempPath(const std::string& name) {
  std::filesystem::create_directories(TempDir());
  return (TempDir() / name).string();
}

// Removes this process's files after each case.
class VideoFilesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(TempDir(), ec);
  }
};

inline std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct Rgb {
  int r, g, b;
};

// Rows top to bottom.
inline Rgb PixelAt(const MoviePicture& p, int x, int y) {
  const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2]};
}

// The brightest channel of any pixel in [x0, x1) x [y0, y1).
inline int BrightestIn(const MoviePicture& p, int x0, int y0, int x1, int y1) {
  int most = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = PixelAt(p, x, y);
      most = std::max({most, c.r, c.g, c.b});
    }
  return most;
}
inline int Brightest(const MoviePicture& p) { return BrightestIn(p, 0, 0, p.width, p.height); }

}  // namespace eng::test
