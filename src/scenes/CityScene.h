#pragma once
// The city scenes of the missions, built from data/cities/<scene>.json, the level files of the
// scene's level list and data/rifles.json.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "scenes/RifleData.h"
#include "scenes/SceneData.h"

namespace scenes {

// What a background load of a city reads and prepares ahead, a step a frame, so that the loading
// page's bar follows the real work; the next build of that city takes it.
struct CityPreparation {
  std::optional<SceneData> data;
  std::optional<std::vector<RifleSpec>> rifles;
  bool navMeshReady = false;
};

// The steps of a background load of `scene`: its data, the rifles, its navigation mesh.
std::vector<eng::Engine::LoadStep> CityLoadSteps(const std::string& scene, std::shared_ptr<CityPreparation> prep);

// Builds the named city scene into the current engine (call it from the scene's builder, inside
// the load's batch), with what `prep` holds ready and reading the rest. Bad or missing data is
// logged and replaced by what could be read.
void BuildCityScene(const std::string& scene, CityPreparation* prep = nullptr);

}  // namespace scenes
