#pragma once
// Everything a city scene is built from: its layout and the content of each level of its fixed
// level list, checked against each other.
#include <string>
#include <string_view>
#include <vector>

#include "scenes/CityLayout.h"
#include "scenes/DataReader.h"
#include "scenes/LevelFile.h"

namespace scenes {

// The city scenes in build order, after "StartUp", "MenuScene" and "LoadingScene".
inline constexpr std::string_view kCityScenes[] = {"City01_Baking", "City02_Final", "City01_Baking 1", "City04_Final"};
bool IsCityScene(std::string_view scene);
// The scene's fixed level list (empty for a scene that is not a city).
std::vector<int> LevelListOf(std::string_view scene);

std::string CityLayoutPath(const std::string& dataDir, std::string_view scene);

struct SceneData {
  std::string scene;
  CityLayout city;
  std::vector<int> levelList;
  // One per element of the level list, in order. A level without a file (the lists of a scene no
  // level reaches hold numbers past the last level) is an empty content standing at the city's
  // default firing point.
  std::vector<LevelSpec> contents;
  std::vector<DataProblem> problems;
};

// Reads data/cities/<scene>.json and the level files of the scene's list. Never fails: problems
// are logged, listed, and replaced by what could be read or by defaults.
SceneData LoadSceneData(const std::string& dataDir, const std::string& scene);

}  // namespace scenes
