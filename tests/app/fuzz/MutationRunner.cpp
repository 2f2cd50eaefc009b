// Runs the script harness on mutations of a seed corpus, from a seeded generator: the same seed
// and run count give the same inputs. For builds without libFuzzer (CI uses a short run).
//   script_mutations [--runs N | --seconds S] [--seed N] [--crash-dir DIR] CORPUS_DIR
// A crash writes the input that caused it to CRASH_DIR/crash-<run> before the process dies.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptFuzzTarget.h"

namespace {

// Inputs that keep joining the pool would otherwise grow without end through repeats and splices.
// 256 KiB still leaves room for lines longer than the 65536 bytes a script line may have.
constexpr size_t kMaxInput = 256 * 1024;

// Words the script reader has to tell apart, and bytes that have broken it before.
const std::vector<std::string> kTokens = {
    "wait ", "frames ", "dump", "dump f.json", "expect ", "until ", " max ", "pref int K ", "pref float K ", "pref string ", "quit",
    " == ", " != ", " < ", " >= ", " contains ", "clock.frame", "prefs.K", "/prefs/", "/log/0/text", "scene.name",
    "1", "0", "-0", "0.5", "1e39", "1e-50", "0x1p200", "1e-310", "4.9e-324", "1e20", "1e309", "nan", "inf", "-1",
    "2147483648", "9223372036854775808", "18446744073709551616", "\"", "\"\"", "\\", "#", " ", "\t", "\r", "\n",
    std::string(1, '\0'), "\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "[", "]", "{", "}",
    "[1,[2,[3]]]", "{\"a\":1}", "mouse down 1 2\n", "mouse move 1e30 -1e30\n", "touch down 1 2 3\n",
    "drag 0 0 10 10 0.1\n", "drag 0 0 1 1 1e30\n", "key F\n", "key Escape up\n",
};

// What the crash handler needs, prepared in advance: it may neither allocate nor format text, so
// the path is a plain array filled in before each run. The pointer goes to the vector and not to
// its bytes, because these move when the vector grows.
struct Input {
  const std::vector<uint8_t>* current = nullptr;
  char path[4096] = {0};
};
// Global because a signal handler gets only the signal number.
Input g_input;

// Saves the input being run, then restores the default action and raises the signal again, so the
// process still dies of that signal and whoever started it sees a crash.
void OnCrash(int sig) {
  // Only async-signal-safe calls here.
  if (g_input.current && g_input.path[0]) {
    int fd = ::open(g_input.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      const uint8_t* p = g_input.current->data();
      size_t left = g_input.current->size();
      // write may take only part of the data, so it is repeated from where it stopped; an error
      // ends the loop with what has been saved so far.
      while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
      }
      ::close(fd);
      // sizeof counts the closing NUL, which is left out of the output.
      const char msg[] = "script mutations: crashed; the input is in ";
      (void)!::write(2, msg, sizeof msg - 1);
      (void)!::write(2, g_input.path, std::strlen(g_input.path));
      (void)!::write(2, "\n", 1);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Must run before the first input. The alternate stack belongs to the calling thread, and the
// buffer is static because it has to stay valid after this function returns.
void CatchCrashes() {
  // A stack overflow leaves no stack for the handler: give it one of its own.
  static std::vector<char> altStack(1 << 16);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnCrash;
  // Without this flag the handler would start on the stack that has just run out, and the input
  // would be lost.
  sa.sa_flags = SA_ONSTACK;
  // SIGABRT also covers failed asserts and uncaught exceptions, which end in abort.
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::sigaction(sig, &sa, nullptr);
}

const std::vector<std::string> kCommands = {"wait", "frames", "dump", "expect", "until", "pref", "quit",
                                            "mouse", "touch", "drag", "key"};
// Sound words next to awkward ones, so that a line gets past its command name and fails, if at
// all, in its arguments.
const std::vector<std::string> kWords = {
    "int", "float", "string", "K", "\"\"", "\"a b\"", "down", "move", "up", "F", "Escape", "clock", "clock.frame",
    "prefs", "prefs.K", "/prefs/K", "/clock/time", "log", "input", "scene.name", "==", "!=", "<", "<=", ">", ">=",
    "contains", "0", "1", "2", "60", "0.016", "-1", "1e39", "1e-50", "1e-310", "0x1p200", "1e20", "1e9", "nan",
    "2147483647", "-2147483648", "9223372036854775807", "[1]", "[[[]]]", "{\"a\":[1,2]}", "\"x\\\"y\"", "\xFF",
    "\xC0\xAF", "\"k\xFE\"", std::string(1, '\0'), "#", "\"unterminated",
};

// Makes new scripts and alters old ones. All choices come from one generator, so the inputs follow
// from the seed and the order of the calls; adding or removing a draw changes what an old seed
// produces from there on.
class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  // Gives a number from 0 to n - 1. For n = 0 the upper bound would wrap round to the largest
  // size_t, so 0 is returned without a draw; callers still have to check before using it as an
  // index into something empty.
  size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // A fresh script of command lines, mostly well formed so that it runs far enough to reach the
  // commands that take frames, dump and compare; now and then a line of any words.
  std::vector<uint8_t> Generate() {
    static const std::vector<std::string> kGoodNumbers = {"0", "1", "2", "0.05", "0.5", "3", "100", "-0", "7.25"};
    static const std::vector<std::string> kFields = {"clock",    "clock.frame", "clock.time", "prefs",  "prefs.K",
                                                     "/prefs/K", "log",         "input",      "scene",  "log.0.text",
                                                     "/prefs/",  "prefs.\"a b\""};
    static const std::vector<std::string> kOps = {"==", "!=", "<", "<=", ">", ">=", "contains"};
    auto pick = [this](const std::vector<std::string>& v) { return v[Below(v.size())]; };
    // One time in six the number is any word at all, so most lines stay valid.
    auto number = [&] { return Below(6) == 0 ? pick(kWords) : pick(kGoodNumbers); };
    std::string s;
    const size_t lines = 1 + Below(12);
    for (size_t l = 0; l < lines; ++l) {
      std::string line;
      // quit is the default branch, reached only by a 13 out of 14, and 14 is used one time in
      // ten: about 1 line in 140. More often, and scripts would end before their later lines had
      // run.
      switch (Below(Below(10) == 0 ? 14 : 13)) {  // quit rarely
        case 0: line = "wait " + number(); break;
        case 1: line = "frames " + number(); break;
        case 2: line = Below(2) ? "dump" : "dump out.json"; break;
        // Two case labels make expect twice as likely as the other commands.
        case 3:
        case 4: line = "expect " + pick(kFields) + " " + pick(kOps) + " " + (Below(2) ? number() : pick(kWords)); break;
        case 5: line = "pref int K " + number(); break;
        case 6: line = "pref float K " + number(); break;
        case 7: line = "pref string " + pick(kWords) + " " + pick(kWords); break;
        case 8: line = "mouse " + pick({"down", "move", "up"}) + " " + number() + " " + number(); break;
        case 9: line = "touch " + pick({"down", "move", "up"}) + " " + number() + " " + number() + " " + number(); break;
        case 10: line = "drag " + number() + " " + number() + " " + number() + " " + number() + " " + number(); break;
        case 11: line = "key " + pick({"F", "Z", "Escape", "back", "Nope"}) + (Below(2) ? "" : " " + pick({"down", "up"}));
          break;
        case 12:
          line = "until " + pick(kFields) + " " + pick(kOps) + " " + pick(kWords) + (Below(2) ? "" : " max " + number());
          break;
        default: line = "quit"; break;
      }
      // Overrides the line built above with a random command and 0 to 4 words, which tries wrong
      // argument counts.
      if (Below(10) == 0) {  // any words
        line = kCommands[Below(kCommands.size())];
        for (size_t w = Below(5); w > 0; --w) line += " " + pick(kWords);
      }
      // One line in eight ends as on Windows, so the reader also meets a stray \r.
      s += line + (Below(8) == 0 ? "\r\n" : "\n");
    }
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  // Replaces one word of one line, keeping the rest of the script as it was.
  void ReplaceWord(std::vector<uint8_t>& d) {
    if (d.empty()) return;
    // Picks a byte, then widens it to the word around it. In "wait 1", byte 2 lies in wait, so at
    // goes back to 0 and end stops at 4. Between two separators the range is empty, and the new
    // word is simply inserted.
    size_t at = Below(d.size());
    while (at > 0 && d[at - 1] != ' ' && d[at - 1] != '\n') --at;
    size_t end = at;
    while (end < d.size() && d[end] != ' ' && d[end] != '\n') ++end;
    const std::string& t = Below(3) == 0 ? kCommands[Below(kCommands.size())] : kWords[Below(kWords.size())];
    // Erasing first leaves at pointing to the gap, so the new word goes exactly where the old one
    // was.
    d.erase(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(end));
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), t.begin(), t.end());
  }

  // Applies one to three random changes to d. The pool must not be empty, and d must not be one of
  // its entries, since a splice inserts from the pool into d.
  void Mutate(std::vector<uint8_t>& d, const std::vector<std::vector<uint8_t>>& pool) {
    const size_t steps = 1 + Below(3);
    for (size_t s = 0; s < steps; ++s) {
      switch (Below(12)) {
        // Three of twelve cases, because swapping a word keeps the line's shape and gets further
        // into the commands than random bytes do.
        case 9:
        case 10:
        case 11: ReplaceWord(d); break;
        case 0:  // flip a bit
          if (!d.empty()) d[Below(d.size())] ^= static_cast<uint8_t>(1u << Below(8));
          break;
        case 1:  // a random byte
          if (!d.empty()) d[Below(d.size())] = static_cast<uint8_t>(Below(256));
          break;
        case 2:
        case 3: {  // a token somewhere
          const std::string& t = kTokens[Below(kTokens.size())];
          // The + 1 lets the token also go after the last byte, and makes this work for empty
          // input.
          d.insert(d.begin() + static_cast<std::ptrdiff_t>(Below(d.size() + 1)), t.begin(), t.end());
          break;
        }
        case 4: {  // drop a stretch
          if (d.empty()) break;
          size_t at = Below(d.size());
          // at is at most size - 1, so at least one byte remains. With 10 bytes and at = 7, n is 1
          // to 3 and the stretch ends at 10 at the latest.
          size_t n = 1 + Below(std::min<size_t>(d.size() - at, 32));
          d.erase(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + n));
          break;
        }
        case 5: {  // repeat a stretch (lines, words)
          if (d.empty()) break;
          size_t at = Below(d.size());
          size_t n = 1 + Below(std::min<size_t>(d.size() - at, 64));
          // Copied out first: inserting a vector's own range into itself is not allowed, as its
          // iterators may become invalid on the way.
          std::vector<uint8_t> piece(d.begin() + static_cast<std::ptrdiff_t>(at),
                                     d.begin() + static_cast<std::ptrdiff_t>(at + n));
          d.insert(d.begin() + static_cast<std::ptrdiff_t>(Below(d.size() + 1)), piece.begin(), piece.end());
          break;
        }
        case 6: {  // splice in part of another input
          const auto& other = pool[Below(pool.size())];
          if (other.empty()) break;
          size_t at = Below(other.size());
          size_t n = 1 + Below(other.size() - at);
          d.insert(d.begin() + static_cast<std::ptrdiff_t>(Below(d.size() + 1)),
                   other.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(at + n));
          break;
        }
        case 7: {  // deep nesting, or a long run of one byte past the line cap now and then
          const bool deep = Below(2) == 0;
          // Up to 200 brackets go well past the nesting limit for values. Otherwise it is a run of
          // 1 to 300 bytes, or one time in sixteen 65536 to 65551 bytes, right around the line
          // limit.
          size_t n = deep ? 1 + Below(200) : (Below(16) == 0 ? 65536 + Below(16) : 1 + Below(300));
          const uint8_t b = deep ? '[' : static_cast<uint8_t>(Below(2) ? 'x' : Below(256));
          d.insert(d.begin() + static_cast<std::ptrdiff_t>(Below(d.size() + 1)), n, b);
          break;
        }
        case 8: {  // a number word replaced by an awkward one
          static const char* kNumbers[] = {"1e39", "1e-310", "4.9e-324", "0x1p200", "1e20", "nan", "-0", "1e-45"};
          std::string t = kNumbers[Below(std::size(kNumbers))];
          size_t at = Below(d.size() + 1);
          d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), t.begin(), t.end());
          break;
        }
      }
    }
    // Trimmed once after all steps, so the end is lost and the start stays.
    if (d.size() > kMaxInput) d.resize(kMaxInput);
  }

 private:
  std::mt19937_64 rng_;
};

// Reads in binary so that line ends and NUL bytes stay as they are. A file that can't be opened
// gives an empty input, which still joins the pool; the changes above allow for that.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Usage() {
  std::fprintf(stderr, "usage: script_mutations [--runs N | --seconds S] [--seed N] [--crash-dir DIR] CORPUS_DIR\n");
  return 2;
}

}  // namespace

// Loads the corpus, runs each seed unchanged, then goes on with new and altered scripts until the
// run count or the time is reached. Returns 0 at the end, or 2 for bad arguments or an empty
// corpus; a crash ends the process in OnCrash instead.
int main(int argc, char** argv) {
  long long runs = 2000;
  // Above 0 it replaces the run count as the limit.
  double seconds = 0;
  uint64_t seed = 1;
  std::string crashDir = ".";
  std::string corpusDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it. If there is none it gives an empty string,
    // which the number options read as 0.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--runs") runs = std::atoll(value().c_str());
    else if (a == "--seconds") seconds = std::atof(value().c_str());
    else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--crash-dir") crashDir = value();
    else if (!a.empty() && a[0] != '-' && corpusDir.empty()) corpusDir = a;
    else return Usage();
  }
  if (corpusDir.empty()) return Usage();

  std::vector<std::vector<uint8_t>> pool;
  // With an error code a missing directory doesn't throw; it yields no files and ends in the
  // message about seed inputs.
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(corpusDir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());  // the order decides the inputs
  for (const auto& f : files) pool.push_back(ReadFile(f));
  if (pool.empty()) {
    std::fprintf(stderr, "script mutations: no seed inputs in %s\n", corpusDir.c_str());
    return 2;
  }
  // Marks the end of the seeds: pool entries below this index are never overwritten.
  const size_t seeds = pool.size();

  CatchCrashes();
  Mutator m(seed);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  long long done = 0, accepted = 0;
  std::vector<uint8_t> input;
  // Set once: later assignments change what the vector holds, not where the vector itself is.
  g_input.current = &input;
  for (const auto& s : pool) {  // the seeds as they are first
    input = s;
    // The path has to be ready before the run, as the handler can't build it. The number is the
    // seed's place in the sorted list.
    std::snprintf(g_input.path, sizeof g_input.path, "%s/crash-seed-%lld", crashDir.c_str(), done);
    RunScriptInput(input.data(), input.size());
    ++done;
  }
  constexpr size_t kPoolMax = 512;
  // done already includes the seeds: with 50 of them, --runs 2000 leaves 1950 made inputs. The
  // seeds run in full even if the limit is smaller.
  while (seconds > 0 ? elapsed() < seconds : done < runs) {
    if (m.Below(4) == 0) {
      input = m.Generate();
    } else {
      // A copy, so the pool entry itself stays as it was.
      input = pool[m.Below(pool.size())];
      m.Mutate(input, pool);
    }
    std::snprintf(g_input.path, sizeof g_input.path, "%s/crash-%llu-%lld", crashDir.c_str(),
                  static_cast<unsigned long long>(seed), done);
    const bool ran = RunScriptInput(input.data(), input.size());
    ++done;
    accepted += ran;
    // Mutants that still run join the pool so that changes pile up; the seeds stay.
    if (!ran) continue;
    // With 12 seeds the pool fills up to 512, and then a random slot from 12 to 511 is replaced.
    // If the seeds alone take 512 places or more, nothing is added.
    if (pool.size() < kPoolMax)
      pool.push_back(input);
    else if (kPoolMax > seeds)
      pool[seeds + m.Below(kPoolMax - seeds)] = input;
  }
  // Getting here means no input crashed. The well-formed count leaves out the seeds, though the
  // number of runs includes them.
  std::printf("script mutations: %lld runs in %.1f s (%lld scripts well formed), no crash (seed %llu, %zu seeds)\n",
              done, elapsed(), accepted, static_cast<unsigned long long>(seed), seeds);
  return 0;
}
