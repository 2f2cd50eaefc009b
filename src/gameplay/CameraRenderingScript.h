#pragma once
// Per-layer draw distances of its camera: the small-object layers 25 to 31 are culled close,
// everything else at the far plane.
#include <array>

#include "core/Component.h"

class CameraRenderingScript : public eng::Component {
 public:
  static constexpr int kFirstCulledLayer = 25;
  static constexpr std::array<float, 7> kDistances = {10.f, 15.f, 20.f, 40.f, 50.f, 75.f, 100.f};

  void OnFirstFrame() override;
};
