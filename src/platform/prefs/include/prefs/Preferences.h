#pragma once
// The process-wide preferences that game code reads and writes, over one PrefsStore.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "prefs/PrefsStore.h"

namespace eng {

// Same semantics as PrefsStore (wrong-type reads return the default, every write is committed
// before it returns). Without an open store, reads return the default and writes return false;
// the first such write after Open/Close logs an error, later ones stay quiet so tools and tests
// can run without a store. Thread-safe.
class Preferences {
 public:
  struct OpenResult {
    bool ok = false;
    std::string error;       // one line; empty on success
    std::string movedAside;  // where a corrupt database was moved, if one was
    explicit operator bool() const { return ok; }
  };

  // Closes any store already open first. On failure no store is open.
  static OpenResult Open(const std::string& dataDir);
  static void OpenInMemory();
  static void Close();
  static bool IsOpen();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();

  // Every entry sorted bytewise by key; empty without a store.
  static std::vector<PrefEntry> All();

  // Saving (see PrefsStore): a write that cannot be saved is kept in memory and saved later.
  // The handler hears each change of the problem: its one-line reason when saving starts to
  // fail, an empty line when it works again (or the store is closed). It runs on the thread that
  // wrote, outside the lock, so it may use Preferences; the program shows the player something.
  using SaveProblemHandler = std::function<void(const std::string& problem)>;
  static void SetSaveProblemHandler(SaveProblemHandler handler);
  static std::string saveProblem();
  static size_t unsavedCount();
  // Tries again to save what is unsaved (the main loop calls it now and then); true when
  // nothing is left unsaved.
  static bool SaveUnsaved();
  // Fails every save of the open store with `reason` while it is not empty; for tests and scripts.
  static void SetSaveFault(std::string reason);
};

}  // namespace eng
