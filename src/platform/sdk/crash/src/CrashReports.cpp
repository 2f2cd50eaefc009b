/*
 * Turns a fatal signal into a text report and lists the reports still waiting in the folder. Start
 * proves the folder can be written, logs what waits there, installs the handlers and then copies
 * the path to g_folder, a plain array that OnFatalSignal reads. The handler writes the stack, then
 * raises the signal again to end the process. A failed Start leaves g_folder and g_started as they
 * were.
 */
#include "sdk/crash/CrashReports.h"

// Has to stand before the include: backward.hpp reads it to choose libdw for resolving symbols.
#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

namespace eng::sdk {

namespace {

namespace fs = std::filesystem;

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr size_t kFolderBytes = 4096;
constexpr size_t kAltStackBytes = 8u << 20;

// process-wide: the signal handler reads the folder; signals belong to the process, not an engine.
char g_folder[kFolderBytes] = {};
// process-wide: set once the handlers are installed (signals belong to the process).
bool g_started = false;
// process-wide: the handler's own stack, so a stack overflow can still be reported.
void* g_altStack = nullptr;

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGABRT: return "SIGABRT (aborted)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGBUS: return "SIGBUS (bus error)";
  }
  return "signal";
}

void OnFatalSignal(int sig, siginfo_t* info, void* ctx) {
  // The extra 64 bytes hold the file name: with a ten-digit time and a seven-digit pid it takes 29
  // characters, slash included, plus the closing zero.
  char path[kFolderBytes + 64];
  std::snprintf(path, sizeof path, "%s/crash-%lld-%d.txt", g_folder, static_cast<long long>(std::time(nullptr)),
                static_cast<int>(getpid()));
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "crash report\nsignal: %d %s\naddress: %p\n\n", sig, SignalName(sig), info ? info->si_addr : nullptr);
    backward::StackTrace st;
    auto* uctx = static_cast<ucontext_t*>(ctx);
    void* pc = nullptr;
#ifdef REG_RIP
    // Starting at the interrupted instruction keeps the handler's own frames out of the report.
    // Where REG_RIP is not defined, pc stays null and the trace is taken from here.
    if (uctx) pc = reinterpret_cast<void*>(uctx->uc_mcontext.gregs[REG_RIP]);
#endif
    if (pc)
      st.load_from(pc, 64, uctx, info ? info->si_addr : nullptr);
    else
      st.load_here(64, uctx, info ? info->si_addr : nullptr);
    backward::Printer printer;
    printer.address = true;
    printer.object = true;
    printer.snippet = false;
    printer.color_mode = backward::ColorMode::never;
    printer.print(st, f);
    std::fclose(f);
    std::fprintf(stderr, "fatal %s: crash report written to %s\n", SignalName(sig), path);
  } else {
    std::fprintf(stderr, "fatal %s: no crash report (%s cannot be written)\n", SignalName(sig), path);
  }
  // The default action ends the process with this signal (SA_RESETHAND put it back).
  raise(sig);
}

bool InstallHandlers() {
  if (!g_altStack) {
    // Symbolising with libdw takes far more stack than a handler usually needs; a guard page
    // under it stops an overflow there from writing over the heap.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The stack grows down, so the guard is the lowest page. With 4096-byte pages, 8392704 bytes
    // are mapped and the 8388608 above the guard are usable.
    void* p = mmap(nullptr, kAltStackBytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      mprotect(p, page, PROT_NONE);
      g_altStack = p;
      stack_t ss{};
      ss.ss_sp = static_cast<char*>(p) + page;
      ss.ss_size = kAltStackBytes;
      // This sets the alternate stack for the calling thread only; a thread that has none runs the
      // handler on its ordinary stack.
      sigaltstack(&ss, nullptr);
    }
  }
  struct sigaction sa {};
  sa.sa_sigaction = &OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESETHAND restores the default action on entry and SA_NODEFER leaves the signal unblocked,
  // so the raise at the end of the handler, or a repeat of the same signal inside it, ends the
  // process at once.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
  for (int sig : kFatalSignals)
    if (sigaction(sig, &sa, nullptr) != 0) return false;
  return true;
}

}  // namespace

std::string CrashReports::DefaultFolder() {
  const std::string& dir = Engine::Get().paths().persistentData;
  return (dir.empty() ? std::string(".") : dir) + "/crash_reports";
}

// A folder that is missing or cannot be read sets ec, which ends the loop without an exception;
// what was found so far is returned. Equal times are ordered by path.
std::vector<std::string> CrashReports::Waiting(const std::string& folder) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("crash-", 0) == 0 && it->path().extension() == ".txt") {
      std::error_code tec;
      found.emplace_back(fs::last_write_time(it->path(), tec), it->path().string());
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& [t, p] : found) out.push_back(p);
  return out;
}

bool CrashReports::Start(const std::string& folder) {
  // g_folder needs room for the closing zero: 4095 characters fit, 4096 are refused rather than
  // cut short.
  if (folder.size() >= kFolderBytes) {
    Log::Error("crash reports: the folder's path is too long; crashes are not reported");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Writable means a report could be made there now.
  const std::string probe = folder + "/.probe";
  std::FILE* f = ec ? nullptr : std::fopen(probe.c_str(), "w");
  if (!f) {
    Log::Error("crash reports: cannot write " + folder + " (" + (ec ? ec.message() : std::strerror(errno)) +
               "); crashes are not reported");
    return false;
  }
  std::fclose(f);
  std::remove(probe.c_str());
  for (const std::string& report : Waiting(folder)) Log::Warning("crash reports: a report is waiting: " + report);
  if (!InstallHandlers()) {
    Log::Error(std::string("crash reports: cannot install the signal handlers (") + std::strerror(errno) + ")");
    return false;
  }
  std::snprintf(g_folder, sizeof g_folder, "%s", folder.c_str());
  g_started = true;
  return true;
}

bool CrashReports::started() { return g_started; }

std::string CrashReports::folder() { return g_started ? std::string(g_folder) : std::string(); }

// abort keeps the [[noreturn]] promise should raise return, as it does for a signal that is
// ignored.
void CrashReports::CrashOnPurpose(int signal) {
  Log::FlushRepeats();
  raise(signal);
  std::abort();
}

void RegisterCrashCommands() {
  // Static because the command's lambda uses it without a capture, after this function has
  // returned.
  static const std::map<std::string, int> kByName = {
      {"segv", SIGSEGV}, {"abort", SIGABRT}, {"fpe", SIGFPE}, {"ill", SIGILL}, {"bus", SIGBUS}};
  ScriptCommands::Register("crash", "crash [segv|abort|fpe|ill|bus]", [](const std::vector<std::string>& args) {
    if (args.size() > 1) return CommandResult::Fail("crash takes at most one signal name");
    const std::string which = args.empty() ? "segv" : args[0];
    auto it = kByName.find(which);
    if (it == kByName.end()) return CommandResult::Fail("crash: unknown signal '" + which + "'");
    CrashReports::CrashOnPurpose(it->second);
  });
  StateDump::Register("crash", [] {
    // Before Start the default folder is listed, so reports left there by earlier runs still show.
    const std::string dir = CrashReports::started() ? CrashReports::folder() : CrashReports::DefaultFolder();
    return nlohmann::json{{"started", CrashReports::started()}, {"folder", dir}, {"waiting", CrashReports::Waiting(dir)}};
  });
}

}  // namespace eng::sdk
