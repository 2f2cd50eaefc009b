#pragma once
// The window tests' screenshots: the GL renderer writes a PNG into the build folder (kept for a
// person to look at), which is read back as RGB for the test to inspect.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/GLRenderer.h"
#include "render/Window.h"

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::array<int, 3> At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  int Brightness(int x, int y) const {
    auto c = At(x, y);
    return c[0] + c[1] + c[2];
  }
  // The largest channel value in the rectangle [x0, x1) x [y0, y1).
  int BrightestIn(int x0, int y0, int x1, int y1) const {
    int most = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c : At(x, y)) most = std::max(most, c);
    return most;
  }
};

// Writes the window's picture to <build>/name and reads it back; an empty picture when it failed.
inline Picture Shot(eng::GLRenderer& gl, const std::string& name) {
  const auto path = std::filesystem::path(SNIPER_BINARY_DIR) / name;
  std::string error;
  EXPECT_TRUE(gl.Screenshot(path.string(), &error)) << error;
  Picture p;
  int n = 0;
  unsigned char* img = stbi_load(path.string().c_str(), &p.width, &p.height, &n, 3);
  if (!img) return p;
  p.rgb.assign(img, img + size_t(p.width) * p.height * 3);
  stbi_image_free(img);
  return p;
}

// Opens a window of exactly width x height for a test; false, with the reason, when the display
// cannot give one (the test then skips).
inline bool OpenTestWindow(eng::Window& window, const std::string& title, int width, int height, std::string* why) {
  eng::WindowOptions o;
  o.title = title;
  o.width = width;
  o.height = height;
  if (!window.Open(o, why)) return false;
  if (window.drawableWidth() != width || window.drawableHeight() != height) {
    *why = "the display gave " + std::to_string(window.drawableWidth()) + "x" + std::to_string(window.drawableHeight());
    return false;
  }
  return true;
}
