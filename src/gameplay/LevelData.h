#pragma once
// One level's content in a city scene: where the player stands, the task text, how many targets
// must die and whether only head shots count. The active content's LevelData is Instance.
#include <cstdint>
#include <string>

#include "core/Component.h"
#include "core/Transform.h"

class LevelData : public eng::Component {
 public:
  static LevelData* Instance;

  eng::Transform* _playerPoint = nullptr;  // position and heading of the firing point
  std::string _targetText;
  int32_t iTotalTarget = 1;
  bool isOnlyHeadSot = false;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};
