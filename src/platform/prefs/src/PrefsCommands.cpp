/*
 * Lets scripts make preference saves fail and shows the save state in dumps, all through
 * Preferences.
 */
#include "prefs/PrefsCommands.h"

#include <string>
#include <vector>

#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"

namespace eng {

namespace {

CommandResult SaveFaultCommand(const std::vector<std::string>& args) {
  if (args.empty()) return CommandResult::Fail("usage: savefault REASON... | savefault off");
  // SetSaveFault does nothing without a store, so this reports it instead.
  if (!Preferences::IsOpen()) return CommandResult::Fail("savefault: no preferences store is open");
  std::string reason;
  // Only a lone "off" leaves the reason empty, which clears the fault; "off line" is a reason.
  if (!(args.size() == 1 && args[0] == "off")) {
    for (const std::string& a : args) reason += (reason.empty() ? "" : " ") + a;
  }
  Preferences::SetSaveFault(reason);
  return CommandResult::Ok();
}

}  // namespace

void RegisterPrefsCommands() {
  ScriptCommands::Register("savefault", "savefault REASON... | savefault off", SaveFaultCommand);
  StateDump::Register("prefsSave", [] {
    return nlohmann::json{{"unsaved", Preferences::unsavedCount()}, {"problem", Preferences::saveProblem()}};
  });
}

}  // namespace eng
