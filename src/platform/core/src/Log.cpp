/*
 * Writes log lines to a file or stderr, keeps the latest in a ring and folds repeats: a line seen
 * again within its window is only counted, and a summary with the count is written once the window
 * is over. The shared state sits behind one mutex, and the helpers that take a LogState expect the
 * caller to hold it. No thread watches the windows, so summaries appear only when a later call
 * comes in; WriteDueSummaries serves for times when nothing else is logged.
 */
#include "core/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace eng {
namespace {

constexpr size_t kRingSize = 500;
// Distinct lines followed at once; past it the oldest is summarised early.
constexpr size_t kMaxFollowed = 4096;

// Repeats do not move since, so a line that keeps coming is written afresh once per window instead
// of being held back for good.
struct Followed {
  double since = 0;
  long repeats = 0;
};

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  std::deque<LogLine> ring;
  std::vector<Log::Capture*> captures;
  double window = Log::kDefaultRepeatWindow;
  std::function<double()> clock;
  // Keyed by the level's digit and the text; `order` holds the same keys, oldest first (every
  // window is as long, so they also end in this order).
  std::unordered_map<std::string, Followed> followed;
  std::deque<std::string> order;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during exit
  return *state;
}

double Now(const LogState& s) {
  if (s.clock) return s.clock();
  // The steady clock is unaffected by changes to the system time, which could otherwise stretch or
  // cut a window.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The level's digit, whether the line goes to the recent lines, then the text.
std::string Key(LogLevel level, std::string_view text, bool recent) {
  // The two leading characters let Retire recover the level and the recent flag from the key
  // alone; this needs the level to fit one digit.
  std::string key{static_cast<char>('0' + static_cast<int>(level)), recent ? 'r' : '-'};
  key.append(text);
  return key;
}

// Writes one line to the ring (when `recent`) and the output; the caller holds the lock.
void Emit(LogState& s, LogLevel level, std::string_view text, bool recent) {
  if (recent) {
    s.ring.push_back({level, std::string(text)});
    if (s.ring.size() > kRingSize) s.ring.pop_front();
  }
  if (s.quiet) return;
  std::FILE* out = s.file ? s.file : stderr;
  const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  std::fflush(out);
}

// Stops following the oldest line, writing its summary when it was repeated.
void Retire(LogState& s) {
  // The list must not be empty here. The summary goes straight to Emit, so it is neither followed
  // itself nor handed to captures.
  auto it = s.followed.find(s.order.front());
  if (it != s.followed.end()) {
    if (it->second.repeats > 0) {
      const std::string& key = it->first;
      const long n = it->second.repeats;
      // A line "disk full" logged four times within one window appears once, then as "disk full
      // (repeated 3 times)".
      Emit(s, static_cast<LogLevel>(key[0] - '0'),
           key.substr(2) + " (repeated " + std::to_string(n) + (n == 1 ? " time)" : " times)"), key[1] == 'r');
    }
    // Erased last, because key refers into this entry.
    s.followed.erase(it);
  }
  s.order.pop_front();
}

void RetireDue(LogState& s, double now) {
  while (!s.order.empty()) {
    auto it = s.followed.find(s.order.front());
    // The oldest entry comes first, so the first one still inside its window ends the search.
    if (it != s.followed.end() && now - it->second.since < s.window) break;
    Retire(s);
  }
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) { WriteLine(level, text, true); }

void Log::Timing(std::string_view text) { WriteLine(LogLevel::Info, text, false); }

void Log::WriteLine(LogLevel level, std::string_view text, bool recent) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Captures get each line before folding, and also while the output is quiet.
  for (Capture* c : s.captures) c->lines_.push_back({level, std::string(text)});
  if (s.window <= 0) {
    Emit(s, level, text, recent);
    return;
  }
  const double now = Now(s);
  // Must come before the lookup: an expired entry would otherwise swallow this line as one more
  // repeat.
  RetireDue(s, now);
  std::string key = Key(level, text, recent);
  if (auto it = s.followed.find(key); it != s.followed.end()) {
    ++it->second.repeats;
    return;
  }
  if (s.order.size() >= kMaxFollowed) Retire(s);
  s.order.push_back(key);
  s.followed.emplace(std::move(key), Followed{now, 0});
  Emit(s, level, text, recent);
}

void Log::SetRepeatWindow(double seconds) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  while (!s.order.empty()) Retire(s);
  // Changed only once nothing is followed, so all followed lines share one window length. Zero or
  // less turns folding off.
  s.window = seconds > 0 ? seconds : 0;
}

void Log::WriteDueSummaries() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.order.empty()) RetireDue(s, Now(s));
}

void Log::FlushRepeats() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  while (!s.order.empty()) Retire(s);
}

void Log::SetClock(std::function<double()> now) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.clock = std::move(now);
  // Times from the old clock mean nothing on the new one.
  while (!s.order.empty()) Retire(s);
}

bool Log::SetFile(const std::string& path, std::string* error) {
  // Opened before the old file is closed, so a failure leaves the present output in place. Append
  // mode keeps what the file already holds.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    if (error) *error = "cannot open log file " + path;
    return false;
  }
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = f;
  return true;
}

void Log::UseStderr() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.quiet = quiet;
}

std::vector<LogLine> Log::Recent(size_t max) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Limited to what the ring holds; the newest lines are returned, oldest first.
  size_t n = std::min(max, s.ring.size());
  return std::vector<LogLine>(s.ring.end() - static_cast<std::ptrdiff_t>(n), s.ring.end());
}

void Log::ClearRecent() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.ring.clear();
}

Log::Capture::Capture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The list keeps this address, so the object must stay in place until its destructor takes it
  // out.
  s.captures.push_back(this);
}

Log::Capture::~Capture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

bool Log::Capture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text.find(text) != std::string::npos; });
}

size_t Log::Capture::Count(std::string_view text) const {
  // Counts only lines whose whole text is equal, whereas Contains accepts a part of a line.
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace eng
