/*
 * Keeps two process-wide maps, one of script commands and one of providers whose JSON makes up a
 * state dump. Neither map is locked, so callers must not use them from several threads at once.
 */
#include "core/ScriptCommands.h"

namespace eng {
namespace {
std::map<std::string, ScriptCommands::Entry>& Commands() {
  // A function-local static is built on first use, so static initializers elsewhere can register
  // whatever their order.
  static std::map<std::string, ScriptCommands::Entry> m;
  return m;
}
std::map<std::string, StateDump::Provider>& Sections() {
  static std::map<std::string, StateDump::Provider> m;
  return m;
}
}  // namespace

void ScriptCommands::Register(const std::string& name, std::string usage, CommandHandler handler) {
  // A repeated name replaces the earlier entry.
  Commands()[name] = Entry{name, std::move(usage), std::move(handler)};
}

const ScriptCommands::Entry* ScriptCommands::Find(const std::string& name) {
  auto it = Commands().find(name);
  // Map nodes do not move, so the pointer stays valid as other commands are added.
  return it == Commands().end() ? nullptr : &it->second;
}

std::vector<const ScriptCommands::Entry*> ScriptCommands::All() {
  std::vector<const Entry*> out;
  for (auto& [k, v] : Commands()) out.push_back(&v);
  return out;
}

void StateDump::Register(const std::string& section, Provider provider) { Sections()[section] = std::move(provider); }
void StateDump::Unregister(const std::string& section) { Sections().erase(section); }

nlohmann::json StateDump::Build() {
  nlohmann::json j = nlohmann::json::object();
  // Providers run during the iteration, so one must not unregister its own section from inside the
  // call.
  for (auto& [k, p] : Sections()) j[k] = p();
  return j;
}

}  // namespace eng
