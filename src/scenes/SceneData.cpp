/*
 * Gathers the data of one city scene: its layout and one LevelSpec for each entry of its level
 * list. LoadSceneData reads the city first, because levels are placed on it and unread ones borrow
 * its default firing point. Bad files do not stop it: their problems are collected in the result
 * and loading goes on.
 */
#include "scenes/SceneData.h"

#include <filesystem>

#include "core/Log.h"
#include "state/StaticVariables.h"

namespace scenes {

bool IsCityScene(std::string_view scene) {
  for (auto s : kCityScenes)
    if (s == scene) return true;
  return false;
}

// An unknown scene gives an empty list, and LoadSceneData then makes no contents.
std::vector<int> LevelListOf(std::string_view scene) {
  auto list = [](const auto& a) { return std::vector<int>(a.begin(), a.end()); };
  if (scene == StaticVariables::str_Scene1) return list(StaticVariables::_Scene1_Levels);
  if (scene == StaticVariables::str_Scene2) return list(StaticVariables::_Scene2_Levels);
  if (scene == StaticVariables::str_Scene3) return list(StaticVariables::_Scene3_Levels);
  if (scene == StaticVariables::str_Scene4) return list(StaticVariables::_Scene4_Levels);
  return {};
}

std::string CityLayoutPath(const std::string& dataDir, std::string_view scene) {
  return dataDir + "/cities/" + std::string(scene) + ".json";
}

SceneData LoadSceneData(const std::string& dataDir, const std::string& scene) {
  SceneData d;
  d.scene = scene;
  d.levelList = LevelListOf(scene);
  auto keep = [&](const std::vector<DataProblem>& ps) { d.problems.insert(d.problems.end(), ps.begin(), ps.end()); };

  std::vector<DataProblem> ps;
  d.city = LoadCityLayout(CityLayoutPath(dataDir, scene), scene, &ps);
  keep(ps);

  for (size_t i = 0; i < d.levelList.size(); ++i) {
    int level = d.levelList[i];
    LevelSpec L;
    // Only levels of this scene are read here: a number that another scene's list claims first
    // (or past the last level) makes an empty content.
    bool ours = level >= 1 && level <= StaticVariables::iTotalLevels && StaticVariables::SceneOfLevel(level) == scene;
    if (ours) {
      std::string path = LevelFilePath(dataDir, level);
      DataReader reader(path);
      if (reader.LoadFile(path)) {
        L = ReadLevel(reader, level);
        PlaceOnCity(L, d.city, reader);
      }
      // Taken after PlaceOnCity, which also gets the reader, so that problems it adds there are
      // kept too.
      keep(reader.problems());
      if (!reader.ok()) eng::Log::Error("level " + std::to_string(level) + " has errors; its content uses what could be read");
    }
    // A level that was not read still needs a number, a scene and a place to stand.
    if (!L.fromFile) {
      L.level = level;
      L.scene = scene;
      L.firingPoint = d.city.defaultFiringPoint;
    }
    // Each pass adds exactly one content, even an empty one, so levelList[2] always matches
    // contents[2].
    L.contentIndex = int(i);
    d.contents.push_back(std::move(L));
  }
  return d;
}

}  // namespace scenes
