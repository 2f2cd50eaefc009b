#pragma once
// The automation driver's web commands and the "web" section of its dump.
//
//   fetch text|picture URL   starts a download (as the game would), to be waited on with `until`
//   link URL                 opens a link as the game would (headless: recorded only)
//
// The "web" dump: offline, running (count), requests (the running and the last finished ones, in
// the order they began: id, kind, url, state running|ok|failed, httpStatus, bytes, error) and
// links (the last ones asked for: url, outcome opened|recorded|refused|failed, reason).
#include <nlohmann/json.hpp>

namespace eng::web {

void RegisterWebCommands();
nlohmann::json DumpWeb();

}  // namespace eng::web
