#pragma once
// The automation driver's vocabulary. Modules register the script commands and dump sections
// that belong to them; the driver (app) parses scripts and runs them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct CommandResult {
  bool ok = true;
  std::string error;  // shown with the script's line number when !ok
  // When set, the driver runs frames, calling this before each, until it returns true; the script
  // then goes on. Used by commands that take time (wait, drag, hold).
  std::function<bool()> untilDone;

  static CommandResult Ok() { return {}; }
  static CommandResult Fail(std::string message) { return {false, std::move(message), {}}; }
};

using CommandHandler = std::function<CommandResult(const std::vector<std::string>& args)>;

class ScriptCommands {
 public:
  struct Entry {
    std::string name;
    std::string usage;  // e.g. "click PATH"
    CommandHandler handler;
  };
  // A later registration of the same name replaces the earlier one.
  static void Register(const std::string& name, std::string usage, CommandHandler handler);
  static const Entry* Find(const std::string& name);
  static std::vector<const Entry*> All();
};

// Sections of the driver's `dump` JSON, by name ("scene", "prefs", "ui", ...).
class StateDump {
 public:
  using Provider = std::function<nlohmann::json()>;
  static void Register(const std::string& section, Provider provider);
  static void Unregister(const std::string& section);
  static nlohmann::json Build();
};

}  // namespace eng
