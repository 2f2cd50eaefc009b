#include "core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace eng {
namespace {

constexpr size_t kRingSize = 500;

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool quiet = false;
  std::deque<LogLine> ring;
  std::vector<Log::Capture*> captures;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during exit
  return *state;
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
  if (recent) {
    s.ring.push_back({level, std::string(text)});
    if (s.ring.size() > kRingSize) s.ring.pop_front();
  }
  for (Capture* c : s.captures) c->lines_.push_back({level, std::string(text)});
  if (s.quiet) return;
  std::FILE* out = s.file ? s.file : stderr;
  const char* prefix = level == LogLevel::Error ? "[error] " : level == LogLevel::Warning ? "[warning] " : "";
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  std::fflush(out);
}

bool Log::SetFile(const std::string& path, std::string* error) {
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
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace eng
