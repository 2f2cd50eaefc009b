#pragma once
// The engine log: three levels, written to stderr or a file, with a ring of recent lines
// that the automation driver dumps and tests can capture.
//
// Repeats are folded: a line equal (level and text) to one written less than repeatWindow seconds
// before is counted, not written; once that window has passed, "TEXT (repeated N times)" is
// written once at the same level. Captures still see every line, as it was logged.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);
  // A plain line that reports a wall-clock duration: written and captured like Info, but kept out
  // of the recent lines, so that the same script dumps the same state however fast the machine is.
  static void Timing(std::string_view text);

  // Sends output to a file (appending); returns false with the reason when it cannot be opened.
  static bool SetFile(const std::string& path, std::string* error = nullptr);
  // Output to stderr (the default). Quiet turns terminal output off but keeps the ring and captures.
  static void UseStderr();
  static void SetQuiet(bool quiet);

  static constexpr double kDefaultRepeatWindow = 5.0;
  // 0 turns folding off.
  static void SetRepeatWindow(double seconds);
  // Writes the summaries whose window has passed; cheap when none has (the main loop calls it).
  static void WriteDueSummaries();
  // Writes every pending summary now, whatever its window (at exit).
  static void FlushRepeats();
  // Seconds on a monotonic clock for the repeat window; null restores the steady clock. The
  // program sets the engine's real time (frame steps when headless); tests set their own.
  static void SetClock(std::function<double()> now);

  // The most recent lines, oldest first (at most `max`).
  static std::vector<LogLine> Recent(size_t max = 100);
  static void ClearRecent();

  static const char* LevelName(LogLevel level);

  // Records every line written while it lives; for tests.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    // Lines equal to `text` (Contains matches a part of a line).
    size_t Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

   private:
    friend class Log;
    std::vector<LogLine> lines_;
  };

 private:
  static void WriteLine(LogLevel level, std::string_view text, bool recent);
};

}  // namespace eng
