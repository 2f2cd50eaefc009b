/*
 * Turns the graphics memory size into a rating held in StaticVariables, the rating into an engine
 * quality level, and that level into renderer settings. The rating must be stored before
 * SetQualitySettings runs, since that reads it back from there.
 */
#include "state/QualitySettingsInGame.h"

#include "core/SystemInfo.h"
#include "render/RenderQuality.h"

eDEVICEQUALITY QualitySettingsInGame::RateGraphicsMemory(int megabytes) {
  // Both bounds are inclusive: 512 is Low, 513 and 1024 are Medium, 1025 is HighEnd.
  if (megabytes <= 512) return eDEVICEQUALITY::Low;
  if (megabytes > 1024) return eDEVICEQUALITY::HighEnd;
  return eDEVICEQUALITY::Medium;
}

void QualitySettingsInGame::ApplyRenderQuality(int qualityLevel) {
  const bool low = qualityLevel <= kLowQualityLevel;
  eng::RenderQuality& quality = eng::RenderQuality::Current();
  quality.drawDistance = low ? kLowDrawDistance : 0.f;
  quality.detailLevel = low ? eng::RenderQuality::kLowestDetail : eng::RenderQuality::kFullDetail;
  quality.particleBudget = low ? kLowParticleBudget : 1.f;
  quality.renderScale = low ? kLowRenderScale : 1.f;
  quality.lowestRenderScale = low ? kLowLowestRenderScale : kLowestRenderScale;
}

void QualitySettingsInGame::OnFirstFrame() {
  StaticVariables::mDeviceQuality = RateGraphicsMemory(eng::SystemInfo::graphicsMemorySize());
  SetQualitySettings();
}

void QualitySettingsInGame::SetQualitySettings() {
  switch (StaticVariables::mDeviceQuality) {
    case eDEVICEQUALITY::Low: eng::QualitySettings::SetQualityLevel(kLowQualityLevel); break;
    case eDEVICEQUALITY::Medium:
    case eDEVICEQUALITY::HighEnd: eng::QualitySettings::SetQualityLevel(kHighQualityLevel); break;
    // Returns before the renderer settings too, so those also stay untouched.
    case eDEVICEQUALITY::None: return;
  }
  ApplyRenderQuality(eng::QualitySettings::GetQualityLevel());
}
