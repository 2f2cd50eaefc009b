#include "prefs/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

std::string ErrnoText(int e) { return std::system_category().message(e); }

bool IsCorruption(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Keys are arbitrary bytes; keep log lines single and readable.
std::string Quote(std::string_view s) {
  constexpr size_t kMax = 80;
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      static const char* kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > kMax) out += "...";
  out += '"';
  return out;
}

bool SameValue(const PrefValue& a, const PrefValue& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

bool PrefTypeFromName(std::string_view name, PrefType* type) {
  for (PrefType t : {PrefType::Int, PrefType::Float, PrefType::String}) {
    if (name == PrefTypeName(t)) {
      *type = t;
      return true;
    }
  }
  return false;
}

// Decodes one stored row; false with the reason when it is not something we wrote.
bool DecodeValue(sqlite3_stmt* row, PrefValue* out, std::string* why) {
  const char* typeText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
  PrefType type;
  if (!typeText || !PrefTypeFromName(typeText, &type)) {
    *why = "unknown type " + Quote(typeText ? typeText : "NULL");
    return false;
  }
  int storage = sqlite3_column_type(row, 2);
  switch (type) {
    case PrefType::Int: {
      sqlite3_int64 v = sqlite3_column_int64(row, 2);
      if (storage != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) break;
      *out = static_cast<int>(v);
      return true;
    }
    case PrefType::Float:
      // SQLite stores NaN as NULL.
      if (storage == SQLITE_NULL) {
        *out = std::numeric_limits<float>::quiet_NaN();
        return true;
      }
      if (storage != SQLITE_FLOAT) break;
      if (double d = sqlite3_column_double(row, 2); std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        break;  // only another writer could have stored it, and converting it is undefined
      } else {
        *out = static_cast<float>(d);
      }
      return true;
    case PrefType::String: {
      if (storage != SQLITE_TEXT) break;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
      *out = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
      return true;
    }
  }
  *why = std::string("value does not fit type ") + PrefTypeName(type);
  return false;
}

// SQLite deletes or rewrites a -wal it finds beside a file that is not a database, so such
// files are recognised here, before SQLite touches anything. A missing or empty file is a new store.
bool LooksLikeSqlite(const std::string& dbPath, std::string* why) {
  int fd = ::open(dbPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // missing, or unreadable: SQLite reports the latter
  char header[16];
  ssize_t n = ::read(fd, header, sizeof header);
  ::close(fd);
  if (n <= 0) return true;  // empty, or not a plain file: SQLite reports the latter properly
  if (n == static_cast<ssize_t>(sizeof header) && std::memcmp(header, "SQLite format 3", sizeof header) == 0) return true;
  *why = "not an SQLite database";
  return false;
}

// Why `path` cannot be used as a file ("is a directory", ...); empty when it is a regular file or
// missing.
std::string NotAFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "it is a directory, not a file";
  return "it is not a regular file";
}

// Picks a name no earlier corrupt copy uses, so repeated recoveries within a second keep every copy.
std::string CorruptTarget(const std::string& dbPath) {
  std::string base = dbPath + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  return target;
}

// A leftover -journal would be played back into the fresh database, so it goes too.
bool MoveAside(const std::string& dbPath, const std::string& target, std::string* error) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string from = dbPath + suffix;
    std::error_code ec;
    if (!fs::exists(from, ec)) continue;
    if (std::rename(from.c_str(), (target + suffix).c_str()) != 0) {
      *error = "cannot move corrupt preferences database " + from + " aside: " + ErrnoText(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

const char* PrefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "int";
}

struct PrefsStore::Statements {
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  ~Statements() {
    for (sqlite3_stmt* s : {upsert, erase, eraseAll, begin, commit}) sqlite3_finalize(s);
  }
};

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
  {
    std::lock_guard lock(mutex_);
    if (!SaveLocked())
      Log::Error("prefs: closing " + dbPath_ + " with " + std::to_string(UnsavedLocked()) +
                 " change(s) that could not be saved: " + problem_);
  }
  CloseDatabase();
  // Released only after SQLite has closed, so the next owner never sees a half-closed file.
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() { return std::unique_ptr<PrefsStore>(new PrefsStore()); }

PrefsStore::OpenResult PrefsStore::Open(const std::string& dataDir) {
  OpenResult result;
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    return std::move(result);
  };
  const std::string cannotWrite = "cannot write to data directory " + dataDir + ": ";
  if (dataDir.empty()) return fail(cannotWrite + "no directory given");

  const fs::path dir(dataDir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(cannotWrite + ec.message());
  if (!fs::is_directory(dir, ec)) return fail(cannotWrite + "not a directory");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return fail(cannotWrite + ErrnoText(errno));

  const std::string lockPath = (dir / kLockFile).string();
  if (std::string odd = NotAFile(lockPath); !odd.empty()) return fail("cannot use lock file " + lockPath + ": " + odd);
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot open lock file " + lockPath + ": " + ErrnoText(errno));
  // flock belongs to the open file description, so this also refuses a second store in this process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return fail("another instance is already using data directory " + dataDir);
    return fail("cannot lock data directory " + dataDir + ": " + ErrnoText(e));
  }

  std::unique_ptr<PrefsStore> store(new PrefsStore());
  store->lockFd_ = fd;
  store->dbPath_ = (dir / kDatabaseFile).string();

  const std::string& dbPath = store->dbPath_;
  const std::string cannotOpen = "cannot open preferences database " + dbPath + ": ";
  // Where the database belongs, something that is no file at all is set aside like a corrupt file;
  // beside it, one is only named, since moving it would not help.
  const std::string notFile = NotAFile(dbPath);
  for (const char* suffix : {"-wal", "-journal"}) {
    if (std::string odd = NotAFile(dbPath + suffix); !odd.empty() && notFile.empty())
      return fail(cannotOpen + dbPath + suffix + ": " + odd);
  }
  // SQLite would open such a file for reading only and fail later with a vaguer reason.
  if (notFile.empty()) {
    for (const char* suffix : {"", "-wal"}) {
      const std::string path = dbPath + suffix;
      if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return fail(cannotOpen + (*suffix ? path + " is" : std::string("it is")) + " read-only (" + ErrnoText(errno) +
                    "); make it writable to keep progress");
    }
  }

  std::string error;
  bool corrupt = !notFile.empty() || !LooksLikeSqlite(dbPath, &error);
  if (!notFile.empty()) error = notFile;
  if (corrupt || !store->OpenDatabase(&error, &corrupt)) {
    if (!corrupt) return fail(cannotOpen + error);
    store->CloseDatabase();
    std::string target = CorruptTarget(dbPath);
    std::string moveError;
    if (!MoveAside(dbPath, target, &moveError)) {
      Log::Error("prefs: " + dbPath + " is corrupt (" + error + ") and " + moveError);
      return fail(moveError);
    }
    Log::Error("prefs: preferences database " + dbPath + (notFile.empty() ? " is corrupt (" : " is unusable (") + error +
               "); moved it to " + target + " and started an empty store");
    result.movedAside = target;
    if (!store->OpenDatabase(&error, &corrupt)) return fail(cannotOpen + error);
  }
  result.store = std::move(store);
  return result;
}

bool PrefsStore::OpenDatabase(std::string* error, bool* corrupt) {
  *corrupt = false;
  const std::string& path = dbPath_;
  // NOMUTEX: mutex_ already serialises every use of the handle.
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                           nullptr);
  auto failed = [&](int code, const std::string& what) {
    *corrupt = IsCorruption(code);
    *error = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
    if ((code & 0xff) == SQLITE_READONLY) *error += " (the database is read-only)";
    return false;
  };
  if (rc != SQLITE_OK) return failed(rc, "opening");
  // SQLite falls back to reading only when it may not write, and would fail at the first write.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    *error = "it is read-only; make it writable to keep progress";
    return false;
  }
  // Closing a corrupt database must not checkpoint its WAL into it before it is moved aside.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto exec = [&](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
  // Exclusive locking lets WAL keep its index in memory: no -shm file, fewer syscalls per commit.
  if ((rc = exec("PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return failed(rc, "setting the locking mode");

  // Checked before anything writes, so a corrupt file is moved aside exactly as found.
  {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "checking integrity");
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(check, 0);
      verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return failed(rc, "checking integrity");
    if (verdict != "ok") {
      *corrupt = true;
      // Several findings, one per line; the log wants one line.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      if (verdict.size() > 200) verdict = verdict.substr(0, 200) + "...";
      *error = "integrity check failed: " + verdict;
      return false;
    }
  }

  {
    sqlite3_stmt* shape = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &shape, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "reading the table layout");
    std::string columns;
    while ((rc = sqlite3_step(shape)) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(shape, 0);
      columns += std::string(name ? reinterpret_cast<const char*>(name) : "") + ":" +
                 std::to_string(sqlite3_column_int(shape, 1)) + " ";
    }
    sqlite3_finalize(shape);
    if (rc != SQLITE_DONE) return failed(rc, "reading the table layout");
    if (!columns.empty() && columns != "key:1 type:0 value:0 ") {
      *corrupt = true;
      *error = "table prefs has the wrong columns: " + columns.substr(0, columns.size() - 1);
      return false;
    }
  }

  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  {
    sqlite3_stmt* mode = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
    if (rc != SQLITE_OK) return failed(rc, "switching to WAL");
    rc = sqlite3_step(mode);
    std::string journal;
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(mode, 0);
      journal = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return failed(rc, "switching to WAL");
    if (journal != "wal") {
      *error = "switching to WAL: journal mode stayed " + journal;
      return false;
    }
  }
  // FULL syncs the WAL on every commit: a write that returned survives a crash of the process or the OS.
  if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return failed(rc, "setting synchronous mode");
  if ((rc = exec(kCreateTable)) != SQLITE_OK) return failed(rc, "creating the table");

  stmts_ = std::make_unique<Statements>();
  const std::pair<sqlite3_stmt**, const char*> prepared[] = {
      {&stmts_->upsert,
       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&stmts_->erase, "DELETE FROM prefs WHERE key = ?1"},
      {&stmts_->eraseAll, "DELETE FROM prefs"},
      {&stmts_->begin, "BEGIN IMMEDIATE"},
      {&stmts_->commit, "COMMIT"},
  };
  for (const auto& [stmt, sql] : prepared) {
    if ((rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) != SQLITE_OK)
      return failed(rc, "preparing statements");
  }

  cache_.clear();
  sqlite3_stmt* load = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &load, nullptr);
  if (rc != SQLITE_OK) return failed(rc, "loading");
  while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
    // Asked before reading the text, which would convert the value in place.
    const bool textKey = sqlite3_column_type(load, 0) == SQLITE_TEXT;
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(load, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(load, 0)));
    PrefValue value;
    std::string why;
    // An entry we did not write is left on disk untouched but not served; a later Set replaces it.
    if (!textKey) {
      Log::Warning("prefs: ignoring an entry with a non-text key in " + path);
    } else if (!DecodeValue(load, &value, &why)) {
      Log::Warning("prefs: ignoring entry " + Quote(key) + " in " + path + ": " + why);
    } else {
      cache_.emplace(std::move(key), std::move(value));
    }
  }
  sqlite3_finalize(load);
  if (rc != SQLITE_DONE) {
    cache_.clear();
    return failed(rc, "loading");
  }
  return true;
}

void PrefsStore::CloseDatabase() {
  stmts_.reset();
  if (db_ && sqlite3_close(db_) != SQLITE_OK) {
    Log::Error("prefs: cannot close preferences database " + dbPath_ + ": " + sqlite3_errmsg(db_));
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
}

bool PrefsStore::Step(sqlite3_stmt* stmt, std::string* why) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) *why = std::string(sqlite3_errmsg(db_)) + " [code " + std::to_string(rc) + "]";
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

bool PrefsStore::SaveLocked() {
  if (!db_ || (unsaved_.empty() && !clearPending_)) return true;
  std::string why = saveFault_ ? saveFault_() : std::string();
  if (why.empty() && Step(stmts_->begin, &why)) {
    bool ok = !clearPending_ || Step(stmts_->eraseAll, &why);
    for (auto k = unsaved_.begin(); ok && k != unsaved_.end(); ++k) {
      const std::string& key = *k;
      auto it = cache_.find(key);
      sqlite3_stmt* s = it == cache_.end() ? stmts_->erase : stmts_->upsert;
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (it != cache_.end()) {
        const PrefValue& value = it->second;
        sqlite3_bind_text(s, 2, PrefTypeName(static_cast<PrefType>(value.index())), -1, SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
          sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
          if (std::isnan(*f)) {
            sqlite3_bind_null(s, 3);
          } else {
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
          }
        } else {
          const std::string& str = std::get<std::string>(value);
          sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
        }
      }
      ok = Step(s, &why);
    }
    if (ok) ok = Step(stmts_->commit, &why);
    // SQLite may already have rolled back on its own (a full disk does that).
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (ok) why.clear();
  }
  if (why.empty()) {
    if (!problem_.empty())
      Log::Info("prefs: saving to " + dbPath_ + " works again; " + std::to_string(UnsavedLocked()) +
                " unsaved change(s) written");
    unsaved_.clear();
    clearPending_ = false;
    problem_.clear();
    return true;
  }
  if (problem_.empty())
    Log::Error("prefs: cannot save to " + dbPath_ + ": " + why + "; keeping " + std::to_string(UnsavedLocked()) +
               " unsaved change(s) in memory and trying again with each write");
  problem_ = std::move(why);
  return false;
}

bool PrefsStore::Write(std::string_view key, PrefValue value) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it != cache_.end() && SameValue(it->second, value)) {
    // Rewriting what is already committed would only cost a sync.
    if (unsaved_.find(key) == unsaved_.end()) return true;
  } else if (it != cache_.end()) {
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
  if (db_) unsaved_.emplace(key);
  return SaveLocked();
}

bool PrefsStore::SetInt(std::string_view key, int value) { return Write(key, value); }

bool PrefsStore::SetFloat(std::string_view key, float value) {
  // One NaN, so what is cached is what a reload would produce.
  if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
  return Write(key, value);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) { return Write(key, std::string(value)); }

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  const std::string* v = it == cache_.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return cache_.find(key) != cache_.end();
}

bool PrefsStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  // Also for keys not in memory, so that it clears entries that were ignored on load.
  if (db_) unsaved_.emplace(key);
  return SaveLocked();
}

bool PrefsStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  cache_.clear();
  unsaved_.clear();
  if (db_) clearPending_ = true;
  return SaveLocked();
}

size_t PrefsStore::UnsavedLocked() const { return unsaved_.size() + (clearPending_ ? 1 : 0); }

size_t PrefsStore::unsavedCount() const {
  std::lock_guard lock(mutex_);
  return UnsavedLocked();
}

std::string PrefsStore::saveProblem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

bool PrefsStore::SaveUnsaved() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

void PrefsStore::SetSaveFault(std::function<std::string()> fault) {
  std::lock_guard lock(mutex_);
  saveFault_ = std::move(fault);
}

std::vector<PrefEntry> PrefsStore::All() const {
  std::lock_guard lock(mutex_);
  std::vector<PrefEntry> entries;
  entries.reserve(cache_.size());
  for (const auto& [key, value] : cache_) entries.push_back({key, static_cast<PrefType>(value.index()), value});
  return entries;
}

}  // namespace eng
