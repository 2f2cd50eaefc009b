#pragma once
// Rates the device by its graphics memory once, when first started, and sets the engine's quality
// level from the rating.
#include "core/Component.h"
#include "state/StaticVariables.h"

class QualitySettingsInGame : public eng::Component {
 public:
  static constexpr int kLowQualityLevel = 0;
  static constexpr int kHighQualityLevel = 3;  // Medium and HighEnd alike

  // At most 512 MB: Low; above 1024 MB: HighEnd; between: Medium.
  static eDEVICEQUALITY RateGraphicsMemory(int megabytes);

  void OnFirstFrame() override;
  // Applies StaticVariables::mDeviceQuality; None leaves the engine's level as it is.
  void SetQualitySettings();
};
