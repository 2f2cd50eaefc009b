#include "sdk/games/GamesCommands.h"

#include "core/ScriptCommands.h"
#include "sdk/games/GamesPlatform.h"
#include "sdk/games/ServiceDesk.h"

namespace eng::sdk {

namespace {

constexpr const char* kUsage = "services accept|decline|close|dialog ask|accept|decline";

// Null stands for no screen; Dump relies on that.
const char* ScreenName(GamesScreenKind k) {
  switch (k) {
    case GamesScreenKind::Leaderboard: return "leaderboard";
    case GamesScreenKind::Achievements: return "achievements";
    case GamesScreenKind::None: break;
  }
  return nullptr;
}

CommandResult ServicesCommand(const std::vector<std::string>& args) {
  if (args.empty()) return CommandResult::Fail(std::string("usage: ") + kUsage);
  const std::string& verb = args[0];
  // The word count is part of the match, so `accept now` falls through to the usage message
  // instead of pressing a button.
  if ((verb == "accept" || verb == "decline") && args.size() == 1) {
    if (!ServiceDesk::Get().Answer(verb == "accept"))
      return CommandResult::Fail("services " + verb + ": no consent dialog is open");
    return CommandResult::Ok();
  }
  if (verb == "close" && args.size() == 1) {
    // Checked first so that closing with nothing open is reported as a failure.
    if (GamesPlatform::screen() == GamesScreenKind::None)
      return CommandResult::Fail("services close: no leaderboard or achievements screen is open");
    GamesPlatform::CloseScreen();
    return CommandResult::Ok();
  }
  if (verb == "dialog" && args.size() == 2) {
    // Unset until the parse succeeds; the failure path returns without reading it.
    DialogMode m;
    if (!ParseDialogMode(args[1], &m))
      return CommandResult::Fail("services dialog: expected ask, accept or decline, not \"" + args[1] + "\"");
    ServiceDesk::Get().SetDialogMode(m);
    return CommandResult::Ok();
  }
  return CommandResult::Fail(std::string("usage: ") + kUsage);
}

nlohmann::json Dump() {
  nlohmann::json j;
  j["active"] = GamesPlatform::active();
  j["signedIn"] = GamesPlatform::signedIn();
  j["account"] = {{"player", GamesPlatform::player()},
                  {"agreed", GamesPlatform::agreed()},
                  {"store", GamesPlatform::storePath()},
                  {"movedAside", GamesPlatform::movedAside()}};
  // Find, not Get: taking a dump must not create a desk and its object. Without a desk the dialog
  // reads as closed, untitled and in Ask mode, with nothing pending.
  ServiceDesk* desk = ServiceDesk::Find();
  j["dialog"] = {{"open", desk && desk->dialogOpen()},
                 {"title", desk ? desk->dialogTitle() : std::string()},
                 {"mode", DialogModeName(desk ? desk->dialogMode() : DialogMode::Ask)}};
  const char* screen = ScreenName(GamesPlatform::screen());
  // The null pointer has to become a JSON null by hand, since a JSON string cannot be built from
  // it.
  j["screen"] = screen ? nlohmann::json(screen) : nlohmann::json(nullptr);
  nlohmann::json entries = nlohmann::json::array();
  for (const GamesScore& s : GamesPlatform::scores()) entries.push_back({{"board", s.board}, {"player", s.player}, {"score", s.score}});
  j["leaderboard"] = {{"entries", entries}};
  nlohmann::json list = nlohmann::json::array();
  for (const auto& a : GamesPlatform::achievements())
    list.push_back({{"id", a.id}, {"title", a.title}, {"percent", a.percent}, {"unlocked", a.unlocked}});
  j["achievements"] = list;
  nlohmann::json unlocked = nlohmann::json::array();
  for (const auto& a : GamesPlatform::achievements())
    if (a.unlocked) unlocked.push_back(a.id);
  j["unlocked"] = unlocked;
  j["pending"] = desk ? desk->pending() : 0;
  j["answerSeconds"] = GamesPlatform::answerSeconds();
  return j;
}

}  // namespace

void RegisterServiceCommands() {
  ScriptCommands::Register("services", kUsage, ServicesCommand);
  StateDump::Register("games", Dump);
}

}  // namespace eng::sdk
