#pragma once
// The city scenes of the missions, built from data/cities/<scene>.json, the level files of the
// scene's level list and data/rifles.json.
#include <string>

#include "core/Component.h"

namespace scenes {

// Builds the named city scene into the current engine (call it from the scene's builder, inside
// the load's batch). Bad or missing data is logged and replaced by what could be read.
void BuildCityScene(const std::string& scene);

// Starts the mission when the scene starts, as the HUD does at its start: the game state becomes
// GamePlay and the targets still to hit are the level's. It stands in for the HUD's mission start
// until the mission HUD does this itself.
class MissionStarter : public eng::Component {
 public:
  void Start() override;
};

}  // namespace scenes
