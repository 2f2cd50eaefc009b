#pragma once
// A leaderboard button: opens the game services' leaderboards.
#include "core/Component.h"

class ShowLBHandler : public eng::Component {
 public:
  void OnFirstFrame() override;
};
