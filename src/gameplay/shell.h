#pragma once
// An ejected cartridge case: it clinks on every contact and is removed after waitTime seconds.
#include <vector>

#include "audio/AudioClip.h"
#include "core/Component.h"

namespace eng {
class AudioSource;
}

class shell : public eng::Component {
 public:
  float waitTime = 2.f;
  eng::AudioSource* myAudioSource = nullptr;
  std::vector<eng::AudioClipPtr> shellsounds;

  void OnCreated() override;
  void OnContactBegan(const eng::Collision& collision) override;
};
