#pragma once
// A small SQLite file of an SDK stand-in's own (the local account, its scores and achievements),
// beside the preferences in the data directory. Every value is bound as a parameter; no SQL is
// built from text. A file that is no usable database of this kind is moved aside to
// FILE.corrupt-<seconds> (an error logged) and a fresh one is started, so nothing is lost and the
// game goes on. Used from one thread at a time (the SDKs' worker).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace eng::sdk {

using StoreValue = std::variant<std::monostate, int64_t, double, std::string>;
using StoreRow = std::vector<StoreValue>;

class LocalStore {
 public:
  struct OpenResult {
    std::unique_ptr<LocalStore> store;  // null only when even a fresh file could not be made
    std::string movedAside;             // where a corrupt file went, if one did
    std::string error;
  };
  // `path` empty: in memory. `schema` is run on every open (CREATE TABLE IF NOT EXISTS ...);
  // `check` is a query every row of which must come back without error for the file to count as
  // sound (a table of the wrong shape fails it). `what` names the store in log lines.
  static OpenResult Open(const std::string& path, const std::string& schema, const std::string& check,
                         const std::string& what);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // One statement with its parameters bound in order; false with error() set on failure.
  bool Run(const std::string& sql, const StoreRow& params = {});
  // The rows of a query; empty with error() set on failure.
  std::vector<StoreRow> Query(const std::string& sql, const StoreRow& params = {});
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  static int64_t Int(const StoreValue& v, int64_t fallback = 0);
  static double Real(const StoreValue& v, double fallback = 0);
  static std::string Text(const StoreValue& v);

 private:
  LocalStore() = default;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace eng::sdk
