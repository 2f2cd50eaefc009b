/*
 * Builds the directory names for a game's files from an override or the XDG environment variables,
 * and tests a directory by creating a file in it. Resolving only makes strings; the disk is not
 * changed until PrepareWritableDir runs.
 */
#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace eng {
namespace fs = std::filesystem;

static std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // Relative values are invalid by the XDG rules and are ignored.
  if (v && *v && v[0] == '/') return v;
  return fallback;
}

GamePaths ResolveGamePaths(const std::string& game, const std::string& overrideDir) {
  if (!overrideDir.empty()) {
    fs::path base = fs::absolute(overrideDir);
    return {base.string(), (base / "state").string(), (base / "cache").string()};
  }
  const char* home = std::getenv("HOME");
  // With HOME unset or empty, the data default becomes /tmp/.local/share plus the game name.
  std::string h = home && *home ? home : "/tmp";
  return {EnvOr("XDG_DATA_HOME", h + "/.local/share") + "/" + game,
          EnvOr("XDG_STATE_HOME", h + "/.local/state") + "/" + game,
          EnvOr("XDG_CACHE_HOME", h + "/.cache") + "/" + game};
}

std::string PrepareWritableDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create directory " + dir + ": " + ec.message();
  if (!fs::is_directory(dir, ec)) return dir + " is not a directory";
  // Opening a real file also catches what permission bits do not show, such as a read-only mount.
  std::string probe = dir + "/.write-test";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write to directory " + dir + ": " + std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

}  // namespace eng
