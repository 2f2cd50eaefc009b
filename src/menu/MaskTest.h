#pragma once
// Plays layer 1 of its object's animation graph at full strength from the first frame.
#include "core/Component.h"

class MaskTest : public eng::Component {
 public:
  static constexpr int kLayer = 1;

  void OnFirstFrame() override;
};
