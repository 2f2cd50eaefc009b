/*
 * Registers a script command that starts a movie and a dump section that reports the player's
 * state. Both look the player up on each call, so neither holds a pointer to it.
 */
#include "video/VideoCommands.h"

#include "core/ScriptCommands.h"
#include "video/MoviePlayer.h"

namespace eng {

void RegisterVideoCommands() {
  ScriptCommands::Register("movie", "movie PATH", [](const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return CommandResult::Fail("usage: movie PATH");
    if (!MoviePlayer::Current()) return CommandResult::Fail("movie: no movie player in this engine");
    auto task = MoviePlayer::Play(args[0]);
    // Play hands back an already completed task when the movie's info cannot be read, so done here
    // means it never started.
    if (task->isDone()) return CommandResult::Fail("movie: " + args[0] + " cannot be played: " + task->problem());
    return CommandResult::Ok();
  });
  StateDump::Register("movie", [] {
    nlohmann::json j = nlohmann::json::object();
    MoviePlayer* p = MoviePlayer::Current();
    if (!p) {
      j["player"] = nullptr;
      return j;
    }
    j["mode"] = p->mode() == MoviePlayer::Mode::Pictures ? "pictures" : "length";
    j["playing"] = p->playing();
    auto task = p->current();
    j["path"] = task ? nlohmann::json(task->path()) : nlohmann::json(nullptr);
    j["position"] = p->position();
    j["length"] = task ? task->length() : 0.0;
    if (p->mode() == MoviePlayer::Mode::Pictures) {
      // Reads -1 until a first picture has been taken for showing.
      j["pictureTime"] = p->shownPictureTime();
      j["picturesShown"] = p->picturesShown();
    }
    return j;
  });
}

}  // namespace eng
