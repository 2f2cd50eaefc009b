#pragma once
// A camera component: what one view of the world draws, where on screen, and the conversions
// between world and viewport (0..1, origin bottom left).
// Cameras of a frame are drawn in order of `depth`, lowest first.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "render/RenderTypes.h"

namespace eng {

enum class CameraClearFlags {
  Skybox,      // the sky gradient of RenderSettings, and depth
  SolidColor,  // backgroundColor, and depth
  Depth,       // depth only: draws over the cameras before it (a weapon view)
  Nothing,
};

// Normalised viewport rectangle, origin bottom left.
struct ViewportRect {
  float x = 0.f, y = 0.f, width = 1.f, height = 1.f;
};

// A rectangle in pixels, origin bottom left.
struct PixelRect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};

class Camera : public Component {
 public:
  static constexpr int kLayerCount = 32;

  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  // Per-layer draw distance; 0 uses farClipPlane. A renderer is skipped when all of its bounds lie
  // beyond its layer's distance, measured along the view direction (or as a straight distance
  // from the camera when layerCullSpherical).
  std::array<float, kLayerCount> layerCullDistances{};
  bool layerCullSpherical = false;
  float depth = 0.f;
  uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: layer n is drawn
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  ViewportRect rect;

  // Width over height of the camera's pixels.
  float aspect() const;

  PixelRect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  // World to camera space in the engine's convention (+Z ahead), ignoring scale.
  Mat4 worldToCameraMatrix() const;
  // OpenGL clip space: camera space with Z flipped, then a perspective projection.
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const;  // projection * flip * worldToCamera

  // z is the distance ahead of the camera along its view direction (negative behind it).
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;

  // True when the culling mask draws the layer; CullDistanceFor gives how far.
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < kLayerCount && (cullingMask >> layer) & 1u; }
  float CullDistanceFor(int layer) const;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();

  void OnEnabled() override;
  void OnDisabled() override;
  ~Camera() override;

 private:
  bool registered_ = false;
};

// The size of the screen the current renderer draws to (1280x720 when there is none).
Vec2 CurrentScreenSize();

}  // namespace eng
