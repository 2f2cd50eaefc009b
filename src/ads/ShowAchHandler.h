#pragma once
// An achievements button: opens the game services' achievements.
#include "core/Component.h"

class ShowAchHandler : public eng::Component {
 public:
  void OnFirstFrame() override;
};
