#pragma once
// Rates the device by its graphics memory once, when first started, and sets the engine's quality
// level from the rating, with what the renderer draws at that level.
#include "core/Component.h"
#include "state/StaticVariables.h"

class QualitySettingsInGame : public eng::Component {
 public:
  static constexpr int kLowQualityLevel = 0;
  static constexpr int kHighQualityLevel = 3;  // Medium and HighEnd alike

  // What the renderer draws at the low level: the city out to this many metres (every rifle's
  // targets are nearer), no street furniture, half the particles. Other levels draw everything.
  static constexpr float kLowDrawDistance = 170.f;
  static constexpr float kLowParticleBudget = 0.5f;
  // The 3D view's size as a share of the screen's (the HUD is always sharp): the low level starts
  // at three quarters; at any level the renderer goes as low as the lowest share while frames cost
  // more than 60 a second allow, and back up when they do not.
  static constexpr float kLowRenderScale = 0.75f;
  static constexpr float kLowLowestRenderScale = 0.5f;
  static constexpr float kLowestRenderScale = 0.6f;

  // At most 512 MB: Low; above 1024 MB: HighEnd; between: Medium.
  static eDEVICEQUALITY RateGraphicsMemory(int megabytes);
  // The renderer's settings for a quality level.
  static void ApplyRenderQuality(int qualityLevel);

  void OnFirstFrame() override;
  // Applies StaticVariables::mDeviceQuality; None leaves the engine's level as it is.
  void SetQualitySettings();
};
