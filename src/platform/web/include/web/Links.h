#pragma once
// Links opened in the player's browser or store: http, https and store ("market://") links only,
// handed to the opener as one argument (xdg-open, started with posix_spawnp and an argument
// vector; never through a shell). Each refusal is logged as a warning.
#include <string>
#include <string_view>
#include <vector>

namespace eng::web {

class Links {
 public:
  static constexpr size_t kMaxLinkBytes = 8192;

  // True when the opener was started (or, without an opener, when the link was recorded).
  static bool Open(const std::string& url);
  // True when `url` may be opened; else false with the reason.
  static bool Check(std::string_view url, std::string* reason);

  // The program and leading arguments the link is appended to, looked up on PATH when the program
  // has no slash (default {"xdg-open"}). Empty: links are recorded and logged, not opened
  // (headless runs). Kept on the engine.
  static void SetOpener(std::vector<std::string> command);
  static const std::vector<std::string>& opener();
};

}  // namespace eng::web
