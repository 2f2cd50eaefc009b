#pragma once
#include <vector>

#include "core/Engine.h"

namespace eng {

// Advances every enabled ClipPlayer and AnimGraph after the frame's updates (scaled time).
class AnimationSystem : public EngineService {
 public:
  static AnimationSystem* Get();
  void OnFrame() override;
  void Add(Component* c);
  void Remove(Component* c);

 private:
  std::vector<Component*> players_;
};

}  // namespace eng
