#pragma once
// Keeps its object alive across scene loads, from the moment it is created (as PersistAcrossScenes).
#include "core/Component.h"

class KeepAliveOnLoad : public eng::Component {
 public:
  void OnCreated() override;
};
