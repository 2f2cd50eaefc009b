#include "state/QualitySettingsInGame.h"

#include "core/SystemInfo.h"

eDEVICEQUALITY QualitySettingsInGame::RateGraphicsMemory(int megabytes) {
  if (megabytes <= 512) return eDEVICEQUALITY::Low;
  if (megabytes > 1024) return eDEVICEQUALITY::HighEnd;
  return eDEVICEQUALITY::Medium;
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
    case eDEVICEQUALITY::None: break;
  }
}
