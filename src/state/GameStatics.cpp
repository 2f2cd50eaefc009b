/*
 * Keeps one list of registered statics, each entry carrying callbacks that reset and describe its
 * variable. Registration appends to the list, while describing and resetting walk it and touch the
 * variables only through those callbacks.
 */
#include "state/GameStatics.h"

#include "core/Log.h"

namespace {

// Being local to the function, the list is built on the first call, so initialisers in other
// source files can register in whatever order they run.
std::vector<RegisteredStatic>& Registry() {
  // process-wide: the registry of the game's statics itself, filled before main runs.
  static std::vector<RegisteredStatic> registry;
  return registry;
}

// The part of a source path after its last "src/": "gameplay/UIHandler.h".
std::string_view UnderSrc(std::string_view file) {
  size_t at = file.rfind("src/");
  return at == std::string_view::npos ? file : file.substr(at + 4);
}

}  // namespace

bool GameStatics::Register(RegisteredStatic entry) {
  for (const RegisteredStatic& r : Registry())
    if (r.name == entry.name) {
      eng::Log::Error("game static " + entry.name + " (" + entry.file + ":" + std::to_string(entry.line) +
                      ") is not registered: the name is taken by " + r.file + ":" + std::to_string(r.line));
      return false;
    }
  Registry().push_back(std::move(entry));
  return true;
}

const std::vector<RegisteredStatic>& GameStatics::All() { return Registry(); }

nlohmann::json GameStatics::Describe() {
  nlohmann::json j = nlohmann::json::object();
  for (const RegisteredStatic& r : Registry()) j[r.name] = r.describe();
  return j;
}

void GameStatics::Reset(std::string_view folder) {
  for (const RegisteredStatic& r : Registry()) {
    if (!folder.empty()) {
      std::string_view rel = UnderSrc(r.file);
      // The slash check keeps to whole folder names: "state" matches "state/GameVar.cpp" but not
      // "stateful/x.cpp".
      if (rel.size() <= folder.size() || rel.substr(0, folder.size()) != folder || rel[folder.size()] != '/') continue;
    }
    r.reset();
  }
}

void ResetStatics() { GameStatics::Reset(); }
