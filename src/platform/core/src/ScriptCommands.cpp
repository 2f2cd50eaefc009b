#include "core/ScriptCommands.h"

#include "core/Engine.h"

namespace eng {
namespace {
// Each engine has its own vocabulary: what one run registered is gone with its engine.
struct Registry {
  std::map<std::string, ScriptCommands::Entry> commands;
  std::map<std::string, StateDump::Provider> sections;
};
Registry& TheRegistry() { return Engine::Get().ModuleState<Registry>(); }
}  // namespace

void ScriptCommands::Register(const std::string& name, std::string usage, CommandHandler handler) {
  TheRegistry().commands[name] = Entry{name, std::move(usage), std::move(handler)};
}

const ScriptCommands::Entry* ScriptCommands::Find(const std::string& name) {
  auto& m = TheRegistry().commands;
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}

std::vector<const ScriptCommands::Entry*> ScriptCommands::All() {
  std::vector<const Entry*> out;
  for (auto& [k, v] : TheRegistry().commands) out.push_back(&v);
  return out;
}

void StateDump::Register(const std::string& section, Provider provider) {
  TheRegistry().sections[section] = std::move(provider);
}

void StateDump::Unregister(const std::string& section) {
  // Services unregister while their engine goes away; there may be none by then.
  if (Engine* e = Engine::Current())
    if (auto* r = e->FindModuleState<Registry>()) r->sections.erase(section);
}

nlohmann::json StateDump::Build() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, p] : TheRegistry().sections) j[k] = p();
  return j;
}

}  // namespace eng
