#pragma once
// Player preferences kept in a SQLite file: small typed values by key, read from memory,
// every write committed to disk before it returns.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class PrefType { Int = 0, Float = 1, String = 2 };

// The variant index matches PrefType.
using PrefValue = std::variant<int, float, std::string>;

struct PrefEntry {
  std::string key;
  PrefType type;
  PrefValue value;
};

// "int", "float" or "string"; also what the database stores in its type column.
const char* PrefTypeName(PrefType type);

// One store per data directory, held exclusively by one process (and one store within it).
//
// Keys are arbitrary byte strings compared bytewise; the empty key is an ordinary key.
// A key holds one value of one type; setting another type replaces it. Reading a key with a
// getter of another type returns the default, as if the key were missing (HasKey still
// reports it). Floats round-trip exactly, including -0, infinities and NaN (as a quiet NaN).
//
// A write that cannot be saved (a full disk, a file past its size limit, an I/O error) still takes
// effect in memory: reads return the new value for the rest of the run, and the write returns
// false. Such changes stay unsaved and are saved, all at once, with the next write and by
// SaveUnsaved(), so once there is room the file holds the latest values. The first failure of a
// stretch is logged as an error, the save that ends it as info. Thread-safe: calls are
// serialised internally.
class PrefsStore {
 public:
  static constexpr const char* kDatabaseFile = "prefs.sqlite3";
  static constexpr const char* kLockFile = "prefs.lock";

  struct OpenResult {
    std::unique_ptr<PrefsStore> store;  // null when opening failed
    std::string error;                  // one line; empty on success
    std::string movedAside;             // where a corrupt database was moved, if one was
    explicit operator bool() const { return store != nullptr; }
  };

  // Creates the directory when missing. A corrupt database, or a directory or other non-file
  // where the database belongs, is moved aside (logged as an error) and replaced by an empty
  // one; that still counts as success. A read-only database is refused, saying so.
  static OpenResult Open(const std::string& dataDir);
  // Same semantics without a file: for tests of code that uses preferences.
  static std::unique_ptr<PrefsStore> OpenInMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  // Deleting a missing key succeeds.
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Every entry, sorted bytewise by key.
  std::vector<PrefEntry> All() const;

  // Changes in memory that are not on disk yet (keys written or deleted, plus one for DeleteAll).
  size_t unsavedCount() const;
  // Why the last save failed, one line; empty while everything in memory is on disk.
  std::string saveProblem() const;
  // Tries to save what is unsaved; true when nothing is left unsaved.
  bool SaveUnsaved();
  // For tests: asked before each save; a non-empty reason fails that save as SQLite would.
  void SetSaveFault(std::function<std::string()> fault);

  // Empty for an in-memory store.
  const std::string& databasePath() const { return dbPath_; }

 private:
  struct Statements;
  PrefsStore();
  // False with the reason; *corrupt tells whether the file itself is at fault.
  bool OpenDatabase(std::string* error, bool* corrupt);
  void CloseDatabase();
  bool Write(std::string_view key, PrefValue value);
  // Saves every unsaved change in one transaction; the caller holds mutex_.
  bool SaveLocked();
  size_t UnsavedLocked() const;
  // Runs one statement of a save; false with SQLite's reason.
  bool Step(sqlite3_stmt* stmt, std::string* why);

  mutable std::mutex mutex_;
  std::map<std::string, PrefValue, std::less<>> cache_;
  // Keys whose value on disk differs from memory: saved as the cached value, or deleted when
  // not cached. After DeleteAll, clearPending_ empties the table first.
  std::set<std::string, std::less<>> unsaved_;
  bool clearPending_ = false;
  std::string problem_;
  std::function<std::string()> saveFault_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  int lockFd_ = -1;
  std::string dbPath_;
};

}  // namespace eng
