#pragma once
// Keeps its object (its root, for a child) alive across scene loads, from the moment it is created.
#include "core/Component.h"

class PersistAcrossScenes : public eng::Component {
 public:
  void OnCreated() override;
};
