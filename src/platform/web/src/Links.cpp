/*
 * Checks a link, then starts the configured opener program with it as a separate process. Open
 * first collects openers that have ended, then runs Check, looks the program up and spawns it. Its
 * outcomes, refusals included, go into a short list on the shared WebState, which also holds the
 * opener command and the child pids. Nothing waits for the opener to finish, so success means only
 * that it started.
 */
#include "web/Links.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "WebState.h"
#include "core/Log.h"
#include "core/Utf8.h"

extern char** environ;

namespace eng::web {

namespace {

constexpr size_t kLinksKept = 32;

void Remember(WebState& s, const std::string& url, std::string outcome, std::string reason) {
  // The oldest entries fall off the front, so the list holds the latest kLinksKept links in the
  // order they were asked for.
  s.links.push_back({url, std::move(outcome), std::move(reason)});
  while (s.links.size() > kLinksKept) s.links.pop_front();
}

// Openers that have ended are collected, so none is left a zombie for long.
void ReapChildren(WebState& s) {
  auto done = [](int pid) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, its pid once it has ended and -1
    // when there is no such child; the last two both drop the pid.
    return waitpid(pid, &status, WNOHANG) != 0;  // ended, or not ours any more
  };
  s.children.erase(std::remove_if(s.children.begin(), s.children.end(), done), s.children.end());
}

bool Executable(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Where posix_spawnp will find `program`; empty when it will not.
std::string FindProgram(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return Executable(program) ? program : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound is inclusive so that an empty last entry still gets its turn: "/bin:" yields "/bin"
  // and then "", which stands for the current directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (Executable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

// Starts `argv` with standard input and output on /dev/null (a dump on standard output must stay
// clean), in its own process group, with the default signal dispositions. 0 or an errno.
int Spawn(const std::vector<std::string>& words, int* pid) {
  std::vector<char*> argv;
  // These pointers borrow from `words`, which must stay unchanged until the spawn call returns.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Group 0 makes the child the leader of a new group numbered by its own pid, so a Ctrl-C in the
  // terminal does not reach it.
  posix_spawnattr_setpgroup(&attr, 0);
  // The mask, default signals and group set above take effect only when their flags are named
  // here.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t child = 0;
  // The error number comes back as the return value, not through errno; `pid` is written only on
  // success.
  const int rc = posix_spawnp(&child, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) *pid = child;
  return rc;
}

}  // namespace

bool Links::Check(std::string_view url, std::string* reason) {
  auto fail = [&](std::string r) {
    if (reason) *reason = std::move(r);
    return false;
  };
  if (url.empty()) return fail("empty link");
  if (url.size() > kMaxLinkBytes) return fail("longer than " + std::to_string(kMaxLinkBytes) + " bytes");
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return fail("has a space or a control character");
  const size_t colon = url.find(':');
  // A link without a colon gets an empty scheme and fails the next test, so `colon` is a valid
  // position from there on.
  const std::string scheme = colon == std::string_view::npos ? "" : AsciiLower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "market")
    return fail("not an http, https or store link");
  if (url.compare(colon, 3, "://") != 0) return fail("no // after " + scheme + ":");
  const std::string_view rest = url.substr(colon + 3);
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#')
    return fail(scheme == "market" ? "no store page named" : "no host");
  return true;
}

bool Links::Open(const std::string& url) {
  WebState& s = State();
  ReapChildren(s);
  std::string why;
  if (!Check(url, &why)) {
    Log::Warning("link refused: " + PrintableText(url) + ": " + why);
    Remember(s, url, "refused", why);
    return false;
  }
  if (s.opener.empty()) {
    Log::Info("link recorded, not opened (no opener in this run): " + url);
    Remember(s, url, "recorded", "");
    return true;
  }
  const std::string& program = s.opener[0];
  // Looking the program up before spawning lets the recorded reason tell a missing program from a
  // failed start.
  if (FindProgram(program).empty()) {
    why = program.find('/') != std::string::npos ? "cannot run " + PrintableText(program) + ": no such program"
                                                  : "no " + PrintableText(program) + " on PATH to open it with";
    Log::Warning("link refused: " + url + ": " + why);
    Remember(s, url, "failed", why);
    return false;
  }
  // Works on a copy, so the link is not added to the stored opener command.
  std::vector<std::string> argv = s.opener;
  argv.push_back(url);
  int pid = 0;
  if (int rc = Spawn(argv, &pid); rc != 0) {
    why = "cannot start " + PrintableText(program) + ": " + std::strerror(rc);
    Log::Warning("link refused: " + url + ": " + why);
    Remember(s, url, "failed", why);
    return false;
  }
  // Kept so that a later Open can collect the process once it has ended.
  s.children.push_back(pid);
  Log::Info("link opened: " + url);
  Remember(s, url, "opened", "");
  return true;
}

void Links::SetOpener(std::vector<std::string> command) { State().opener = std::move(command); }

const std::vector<std::string>& Links::opener() { return State().opener; }

}  // namespace eng::web
