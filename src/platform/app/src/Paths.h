#pragma once
// Where the game's files go: progress and service files in the data directory, logs in the state
// directory, baked navigation meshes and downloads in the cache directory (XDG base directories;
// --data-dir puts all three under one folder).
#include <string>

namespace eng {

struct GamePaths {
  std::string data;
  std::string state;
  std::string cache;
};

// `overrideDir` empty: the XDG rules with `game` as the folder name.
GamePaths ResolveGamePaths(const std::string& game, const std::string& overrideDir);

// Creates the folder (and parents) and checks that a file can be written in it. Returns "" when
// usable, else a one-line reason.
std::string PrepareWritableDir(const std::string& dir);

}  // namespace eng
