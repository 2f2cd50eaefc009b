/*
 * Puts the `services` script command and the "games" dump section on top of Scorekeeper and
 * ServiceDesk, so that a script can do what a player would tap and then read back the result. The
 * command handler checks the word and the number of arguments before it calls the desk or the
 * Scorekeeper; the dump gathers the state of the same two. RegisterServiceCommands has to run
 * before either can be used.
 */
#include "sdk/games/ServiceCommands.h"

#include "core/ScriptCommands.h"
#include "sdk/games/Scorekeeper.h"
#include "sdk/games/ServiceDesk.h"

namespace eng::sdk {

namespace {

constexpr const char* kUsage = "services accept|decline|close|dialog ask|accept|decline";

const char* ScreenName(ScorekeeperScreen k) {
  switch (k) {
    case ScorekeeperScreen::Leaderboard: return "leaderboard";
    case ScorekeeperScreen::Achievements: return "achievements";
    case ScorekeeperScreen::None: break;
  }
  return nullptr;
}

CommandResult ServicesCommand(const std::vector<std::string>& args) {
  if (args.empty()) return CommandResult::Fail(std::string("usage: ") + kUsage);
  const std::string& verb = args[0];
  // Extra words are not ignored: `services accept now` has two arguments, matches no branch and
  // ends at the usage line.
  if ((verb == "accept" || verb == "decline") && args.size() == 1) {
    // Answer tells whether a dialog was open, not what was chosen, so a decline that reached a
    // dialog is Ok too.
    if (!ServiceDesk::Get().Answer(verb == "accept"))
      return CommandResult::Fail("services " + verb + ": no consent dialog is open");
    return CommandResult::Ok();
  }
  if (verb == "close" && args.size() == 1) {
    if (Scorekeeper::screen() == ScorekeeperScreen::None)
      return CommandResult::Fail("services close: no leaderboard or achievements screen is open");
    Scorekeeper::CloseScreen();
    return CommandResult::Ok();
  }
  if (verb == "dialog" && args.size() == 2) {
    DialogMode m;
    // A word that does not parse returns here, before SetDialogMode, so the mode stays as it was.
    if (!ParseDialogMode(args[1], &m))
      return CommandResult::Fail("services dialog: expected ask, accept or decline, not \"" + args[1] + "\"");
    ServiceDesk::Get().SetDialogMode(m);
    return CommandResult::Ok();
  }
  return CommandResult::Fail(std::string("usage: ") + kUsage);
}

nlohmann::json Dump() {
  nlohmann::json j;
  j["active"] = Scorekeeper::active();
  j["signedIn"] = Scorekeeper::admitted();
  j["account"] = {{"player", Scorekeeper::player()},
                  {"agreed", Scorekeeper::agreed()},
                  {"store", Scorekeeper::storePath()},
                  {"movedAside", Scorekeeper::movedAside()}};
  // Find may give null; the section then reports a closed dialog, an empty title, mode "ask" and 0
  // pending.
  ServiceDesk* desk = ServiceDesk::Find();
  j["dialog"] = {{"open", desk && desk->dialogOpen()},
                 {"title", desk ? desk->dialogTitle() : std::string()},
                 {"mode", DialogModeName(desk ? desk->dialogMode() : DialogMode::Ask)}};
  const char* screen = ScreenName(Scorekeeper::screen());
  // A null name means no screen is open and is turned into JSON null here, so that no string is
  // built from a null pointer.
  j["screen"] = screen ? nlohmann::json(screen) : nlohmann::json(nullptr);
  nlohmann::json entries = nlohmann::json::array();
  for (const ScoreEntry& s : Scorekeeper::scores())
    entries.push_back({{"board", s.board}, {"player", s.player}, {"score", s.score}});
  j["leaderboard"] = {{"entries", entries}};
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : Scorekeeper::achievements())
    list.push_back({{"id", a.id}, {"title", a.title}, {"percent", a.percent}, {"unlocked", a.unlocked}});
  j["achievements"] = list;
  nlohmann::json unlocked = nlohmann::json::array();
  for (const auto& a : Scorekeeper::achievements())
    if (a.unlocked) unlocked.push_back(a.id);
  j["unlocked"] = unlocked;
  j["pending"] = desk ? desk->pending() : 0;
  j["answerSeconds"] = Scorekeeper::answerSeconds();
  return j;
}

}  // namespace

void RegisterServiceCommands() {
  ScriptCommands::Register("services", kUsage, ServicesCommand);
  StateDump::Register("games", Dump);
}

}  // namespace eng::sdk
