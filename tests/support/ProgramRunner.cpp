/*
 * Starts programs as child processes and reports what they wrote and how they ended. Spawn does
 * the fork and exec for both ways of running: RunProgram reads the output to its end and then
 * reaps the child, while BackgroundProgram discards the output and keeps the process id until
 * Stop. ProgramRunner builds command lines on top of RunProgram and owns a scratch folder from its
 * constructor to its destructor. Failures to set up a run are returned as text in the result's
 * output, with the exit code left at -1.
 */
#include "ProgramRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace support {

namespace {

// Starts `program` with stdin from `inFd` and stdout/stderr to `outFd` (-1: /dev/null).
pid_t Spawn(const fs::path& program, const std::vector<std::string>& args, int inFd, int outFd) {
  // The argument array is built before the fork, since the child must not allocate. `argv` points
  // into the strings of `words`, so `words` has to be complete before the first pointer is taken
  // and must not change afterwards.
  std::vector<std::string> words;
  words.push_back(program.string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  // The parent gets the child's id, or -1 when the fork failed. The child never returns from here:
  // it becomes the program, or writes the reason and exits with 127.
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here on.
  int devNull = ::open("/dev/null", O_RDWR);
  ::dup2(inFd >= 0 ? inFd : devNull, STDIN_FILENO);
  ::dup2(outFd >= 0 ? outFd : devNull, STDOUT_FILENO);
  ::dup2(outFd >= 0 ? outFd : devNull, STDERR_FILENO);
  ::execv(argv[0], argv.data());
  const char* why = std::strerror(errno);
  (void)!::write(STDERR_FILENO, "cannot start ", 13);
  (void)!::write(STDERR_FILENO, argv[0], std::strlen(argv[0]));
  (void)!::write(STDERR_FILENO, ": ", 2);
  (void)!::write(STDERR_FILENO, why, std::strlen(why));
  (void)!::write(STDERR_FILENO, "\n", 1);
  ::_exit(127);
}

void Finish(pid_t pid, ProgramResult& r) {
  int status = 0;
  // A signal handled by this process can interrupt the wait, which is then simply repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A normal exit sets the exit code and leaves the signal at 0; death by a signal sets the signal
  // and leaves the exit code at -1.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

}  // namespace

fs::path SniperPath() { return SNIPER_PROGRAM; }

ProgramResult RunProgram(const fs::path& program, const std::vector<std::string>& args, const std::string& input) {
  ProgramResult r;
  // The input goes through an unnamed file, so a long one cannot block against unread output.
  FILE* in = nullptr;
  if (!input.empty()) {
    in = std::tmpfile();
    // The flush matters because the child reads through the descriptor and would not see bytes
    // still held in this process's buffer.
    if (!in || std::fwrite(input.data(), 1, input.size(), in) != input.size() || std::fflush(in) != 0) {
      if (in) std::fclose(in);
      r.output = "cannot write the program's input: " + std::string(std::strerror(errno)) + "\n";
      return r;
    }
    // The child's descriptor shares its file position with this one. Left at the end after
    // writing, it would give the program an empty input.
    std::rewind(in);
  }
  int out[2];
  // Close-on-exec keeps the original pipe ends out of the started program; the copies made by dup2
  // do not carry the flag and stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    if (in) std::fclose(in);
    r.output = "cannot make a pipe: " + std::string(std::strerror(errno)) + "\n";
    return r;
  }
  // The parent's write end is closed right after this, or the read loop below would never see the
  // end of the output.
  pid_t pid = Spawn(program, args, in ? ::fileno(in) : -1, out[1]);
  ::close(out[1]);
  if (in) std::fclose(in);
  if (pid < 0) {
    ::close(out[0]);
    r.output = "cannot fork: " + std::string(std::strerror(errno)) + "\n";
    return r;
  }
  char buf[4096];
  // Reads until the write ends are closed, and before waiting for the child: a program that fills
  // the pipe would block, and waiting first would then never end. An interrupted read is tried
  // again.
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n > 0) {
      r.output.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  Finish(pid, r);
  return r;
}

BackgroundProgram::BackgroundProgram(const fs::path& program, const std::vector<std::string>& args)
    : pid_(Spawn(program, args, -1, -1)) {}

BackgroundProgram::~BackgroundProgram() { Stop(); }

bool BackgroundProgram::running() const {
  if (pid_ <= 0) return false;
  // WNOWAIT leaves an ended child to be reaped later by Stop. With WNOHANG a child that still runs
  // leaves si_pid at the 0 set here.
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void BackgroundProgram::Stop() {
  // Also covers a failed fork, where the id is -1 and kill would signal every process it may
  // reach. Setting the id to -1 at the end makes a second call, such as the destructor's, do
  // nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ProgramResult ignored;
  Finish(pid_, ignored);  // our own child: once reaped, its files are closed
  pid_ = -1;
}

ProgramRunner::ProgramRunner(fs::path program) : program_(std::move(program)) {
  // mkdtemp replaces the X's in place with a unique ending, so `pattern` holds the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "sniper-run.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder: " + std::string(std::strerror(errno)));
  folder_ = pattern;
}

ProgramRunner::~ProgramRunner() {
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::vector<std::string> ProgramRunner::Args(const std::vector<std::string>& extra) const {
  std::vector<std::string> args = {"--headless", "--data-dir", dataDir().string(), "--seed", std::to_string(seed)};
  if (!date.empty()) args.insert(args.end(), {"--date", date});
  if (offline) args.push_back("--offline");
  if (!signInDialog.empty()) args.insert(args.end(), {"--sign-in-dialog", signInDialog});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

ProgramResult ProgramRunner::Run(const std::vector<std::string>& extra, const std::string& input) const {
  return RunProgram(program_, Args(extra), input);
}

ProgramResult ProgramRunner::RunScript(const std::string& text, const std::vector<std::string>& extra,
                                       const std::string& fileName) const {
  const fs::path script = folder_ / fileName;
  // The stream is a temporary, closed at the end of this statement, so the script is fully written
  // before the program opens it.
  std::ofstream(script) << text;
  return RunScriptFile(script, extra);
}

ProgramResult ProgramRunner::RunScriptFile(const fs::path& script, const std::vector<std::string>& extra) const {
  std::vector<std::string> args = {"--script", script.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return Run(args);
}

void ProgramRunner::ClearData() const {
  std::error_code ec;
  fs::remove_all(dataDir(), ec);
}

}  // namespace support
