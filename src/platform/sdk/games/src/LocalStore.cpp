/*
 * Wraps one SQLite database, kept in a file or, when the path is empty, in memory. Open makes the
 * tables and tests the file; one that fails is renamed and a second try starts afresh. After that,
 * Run executes a statement for its effect and Query returns its rows, both binding values to the
 * statement's parameters in order. Both clear the stored error first, so its text describes the
 * latest call alone.
 */
#include "sdk/games/LocalStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/Log.h"

namespace eng::sdk {

namespace fs = std::filesystem;

namespace {

// A name no earlier copy uses, so two recoveries within a second keep both copies.
std::string AsideName(const std::string& path) {
  // The stamp counts whole seconds, so a second copy made within the same second ends in "-1" and
  // a third in "-2".
  const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  return target;
}

bool Bind(sqlite3_stmt* st, const StoreRow& params) {
  int i = 1;
  for (const StoreValue& v : params) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(st, i);
    else if (auto* n = std::get_if<int64_t>(&v)) rc = sqlite3_bind_int64(st, i, *n);
    else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st, i, *d);
    else {
      const std::string& s = std::get<std::string>(v);
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive this call.
      rc = sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return false;
    ++i;
  }
  return true;
}

StoreValue Column(sqlite3_stmt* st, int c) {
  switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_NULL: return std::monostate{};
    default: {
      // The text is fetched before its byte count, because the fetch may convert the value and
      // change its length. A blob takes this path too and comes back as a string.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
    }
  }
}

}  // namespace

LocalStore::OpenResult LocalStore::Open(const std::string& path, const std::string& schema, const std::string& check,
                                        const std::string& what) {
  OpenResult result;
  // One full try at a usable store. A failing return destroys `s`, which closes the database, so
  // this try no longer holds the file when it is renamed below.
  auto attempt = [&](std::string* why) -> std::unique_ptr<LocalStore> {
    std::unique_ptr<LocalStore> s(new LocalStore());
    s->path_ = path;
    std::error_code ec;
    if (!path.empty() && fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
      *why = "it is not a regular file";
      return nullptr;
    }
    const std::string name = path.empty() ? ":memory:" : path;
    if (sqlite3_open_v2(name.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      *why = s->db_ ? sqlite3_errmsg(s->db_) : "out of memory";
      return nullptr;
    }
    sqlite3_busy_timeout(s->db_, 2000);
    char* err = nullptr;
    // sqlite3_exec runs every statement in the schema text; Run would compile just the first one.
    if (sqlite3_exec(s->db_, schema.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      *why = err ? err : "the tables could not be made";
      sqlite3_free(err);
      return nullptr;
    }
    // A healthy file gives a single row, "ok"; no rows at all means that the query itself failed.
    auto ok = s->Query("PRAGMA quick_check");
    if (ok.empty() || LocalStore::Text(ok.front().front()) != "ok") {
      *why = ok.empty() ? s->error_ : "integrity check: " + LocalStore::Text(ok.front().front());
      return nullptr;
    }
    // The rows are ignored. What counts is whether the query runs, so the caller can name in it
    // the tables and columns it relies on.
    s->Query(check);
    if (!s->error_.empty()) {
      *why = s->error_;
      return nullptr;
    }
    return s;
  };
  std::string why;
  result.store = attempt(&why);
  if (result.store || path.empty()) {
    if (!result.store) result.error = why;
    return result;
  }
  const std::string target = AsideName(path);
  std::error_code ec;
  fs::rename(path, target, ec);
  // SQLite finds these side files by the database's name, so they move along with it; a leftover
  // journal would otherwise be matched to the fresh file.
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  if (ec) {
    result.error = what + " " + path + " is unusable (" + why + ") and cannot be moved aside: " + ec.message();
    Log::Error(result.error);
    return result;
  }
  Log::Error(what + " " + path + " is unusable (" + why + "); moved it to " + target + " and started a fresh one");
  result.movedAside = target;
  std::string again;
  result.store = attempt(&again);
  if (!result.store) {
    result.error = what + " " + path + ": " + again;
    Log::Error(result.error);
  }
  return result;
}

LocalStore::~LocalStore() {
  if (db_) sqlite3_close_v2(db_);
}

bool LocalStore::Run(const std::string& sql, const StoreRow& params) {
  error_.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !Bind(st, params)) {
    // A failed bind ends up here as well as a failed compile; finalizing a null statement does
    // nothing.
    error_ = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
  sqlite3_finalize(st);
  return error_.empty();
}

std::vector<StoreRow> LocalStore::Query(const std::string& sql, const StoreRow& params) {
  error_.clear();
  std::vector<StoreRow> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !Bind(st, params)) {
    error_ = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    StoreRow row;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) row.push_back(Column(st, c));
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db_);
    // Rows read before the failure are dropped, so that part of a result is not taken for the
    // whole.
    rows.clear();
  }
  sqlite3_finalize(st);
  return rows;
}

int64_t LocalStore::Int(const StoreValue& v, int64_t fallback) {
  if (auto* n = std::get_if<int64_t>(&v)) return *n;
  return fallback;
}

double LocalStore::Real(const StoreValue& v, double fallback) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
  return fallback;
}

std::string LocalStore::Text(const StoreValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace eng::sdk
