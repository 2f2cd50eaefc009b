#pragma once
// The city scenes of the missions, built from data/cities/<scene>.json, the level files of the
// scene's level list and data/rifles.json.
#include <string>


namespace scenes {

// Builds the named city scene into the current engine (call it from the scene's builder, inside
// the load's batch). Bad or missing data is logged and replaced by what could be read.
void BuildCityScene(const std::string& scene);

}  // namespace scenes
