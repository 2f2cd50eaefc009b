#pragma once
// The scenes' part of the automation driver:
//
//   level N   store N (1..20) as the current level and load its city scene, creating the long-lived
//             objects first when the run has none; the script goes on once the scene has run a frame
//   fire      press and release the HUD's fire button through the UI's hit testing
//   scene NAME  load a registered scene by name ("MenuScene"), creating the long-lived objects first
//             when the run has none; the script goes on once everything in it has started
//
// and the dump section "CityScene": the active level content, the rig in use and where it stands
// against the firing point. The rifle's `aim NAME [head|body]` comes with the gameplay commands.
#include <string>

namespace eng {
class Engine;
}

namespace scenes {

void RegisterSceneCommands();
// Counts scene loads, so that `level` can wait for its own. Call once per engine.
void WatchSceneLoads(eng::Engine& engine);

// The checks `--level` and `level` share: "" when N is a level, else why not.
std::string CheckLevelNumber(const std::string& text, int* level);
// The check of `--config-host`: "" for an http or https URL with a host, else why not.
std::string CheckConfigHost(const std::string& url);
// Stores the level and asks for its city scene (creating the long-lived objects if needed).
void StartLevel(int level);

}  // namespace scenes
