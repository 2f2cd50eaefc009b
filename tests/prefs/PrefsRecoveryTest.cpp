// Opening PrefsStore over damaged files, unusable directories and directories in use.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>
#include <regex>

#include "core/Log.h"
#include "prefs/PrefsStore.h"
#include "PrefsTestSupport.h"

namespace {

using eng::PrefsStore;
using prefs_test::ReadFile;
using prefs_test::TempDir;
using prefs_test::WriteFile;

// Sets up a temporary directory with damaged, odd or inaccessible files, opens a PrefsStore on it
// and checks which way that goes: the damaged file moved aside and replaced, the file opened in
// place, or the open refused with a fixed message. The table-driven tests pair a name with a
// callback that prepares the directory, then put the rows through shared checks. A live store
// holds its directory, so a test has to release one store before the next open can succeed. The
// later tests also fork, to drop root or to hold the directory from a second process.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xff);
  return out;
}

void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases the buffer. err stays null when the SQL succeeds, and a
  // std::string must not be built from a null pointer.
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A real store with enough data to span many pages, closed so it is all in the main file.
void WriteRealStore(const std::string& dir) {
  PrefsStore::OpenResult opened = PrefsStore::Open(dir);
  ASSERT_TRUE(opened) << opened.error;
  // 300 values of 200 bytes are at least 60000 bytes, more than 14 pages of 4096, which clears the
  // 8-page minimum the damage cases assert.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(opened.store->SetString("key" + std::to_string(i), std::string(200, 'v')));
}

// DB.corrupt-<unix seconds>, with -<n> added when that name was taken.
bool IsCorruptCopyOf(const std::string& moved, const std::string& dbPath) {
  const std::string prefix = dbPath + ".corrupt-";
  // An empty or short name fails the comparison, and && then keeps substr from being called with a
  // start past the end, which would throw.
  return moved.compare(0, prefix.size(), prefix) == 0 &&
         std::regex_match(moved.substr(prefix.size()), std::regex("[0-9]+(-[0-9]+)?"));
}

struct Damage {
  const char* name;
  std::function<void(const TempDir&)> apply;
};

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> cases = {
      {"random bytes", [](const TempDir& d) { WriteFile(d / "prefs.sqlite3", RandomBytes(8192, 1)); }},
      {"a few bytes of text", [](const TempDir& d) { WriteFile(d / "prefs.sqlite3", "not a database\n"); }},
      {"a page of zeros", [](const TempDir& d) { WriteFile(d / "prefs.sqlite3", std::string(4096, '\0')); }},
      {"real database truncated mid-page",
       [](const TempDir& d) {
         WriteRealStore(d.path());
         std::string bytes = ReadFile(d / "prefs.sqlite3");
         ASSERT_GT(bytes.size(), 8 * 4096u);
         // Half the whole pages plus 1234 bytes: a file of 20 pages becomes 10 * 4096 + 1234 =
         // 42194 bytes, so it ends inside a page while its header is intact.
         WriteFile(d / "prefs.sqlite3", bytes.substr(0, (bytes.size() / 4096 / 2) * 4096 + 1234));
       }},
      {"real database with a page overwritten",
       [](const TempDir& d) {
         WriteRealStore(d.path());
         std::string bytes = ReadFile(d / "prefs.sqlite3");
         ASSERT_GT(bytes.size(), 8 * 4096u);
         // Replaces bytes 12288 to 16383 and keeps the length, so the SQLite header at the start
         // and the file size still look right and only the page contents give the damage away.
         bytes.replace(3 * 4096, 4096, RandomBytes(4096, 2));
         WriteFile(d / "prefs.sqlite3", bytes);
       }},
      {"table with other columns",
       [](const TempDir& d) { RunSql(d / "prefs.sqlite3", "CREATE TABLE prefs(name TEXT, data BLOB)"); }},
      {"key column not the primary key",
       [](const TempDir& d) { RunSql(d / "prefs.sqlite3", "CREATE TABLE prefs(key TEXT, type TEXT, value)"); }},
      {"prefs is a view",
       [](const TempDir& d) {
         RunSql(d / "prefs.sqlite3", "CREATE VIEW prefs AS SELECT 'k' AS key, 'int' AS type, 1 AS value");
       }},
      {"garbage with leftover journal files",
       [](const TempDir& d) {
         WriteFile(d / "prefs.sqlite3", RandomBytes(4096, 3));
         WriteFile(d / "prefs.sqlite3-wal", RandomBytes(5000, 4));
         WriteFile(d / "prefs.sqlite3-journal", RandomBytes(600, 5));
       }},
  };
  return cases;
}

TEST(PrefsRecovery, CorruptDatabaseIsMovedAsideAndReplaced) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    damage.apply(dir);
    // A fatal failure inside the callback returns from the callback alone; without this the test
    // would go on with a half-prepared directory.
    if (::testing::Test::HasFatalFailure()) return;
    const std::string dbPath = dir / "prefs.sqlite3";
    const std::string original = ReadFile(dbPath);
    const bool hadWal = std::filesystem::exists(dbPath + "-wal");
    const std::string originalWal = hadWal ? ReadFile(dbPath + "-wal") : "";

    // Starts after the damage is done, so what WriteRealStore's own open may log is not searched.
    eng::Log::Capture log;
    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.error, "");
    EXPECT_TRUE(IsCorruptCopyOf(opened.movedAside, dbPath)) << opened.movedAside;
    // Compared as booleans: printing kilobytes of binary helps nobody.
    EXPECT_TRUE(ReadFile(opened.movedAside) == original) << "the damaged file must be kept as it was";
    if (hadWal) {
      EXPECT_TRUE(ReadFile(opened.movedAside + "-wal") == originalWal);
      EXPECT_TRUE(std::filesystem::exists(opened.movedAside + "-journal"));
      EXPECT_FALSE(std::filesystem::exists(dbPath + "-journal"));
    }
    bool logged = false;
    for (const eng::LogLine& line : log.lines()) {
      // The space after dbPath matters: the moved name itself starts with dbPath, followed by
      // ".corrupt-", so without it a line naming only the copy would pass as naming both.
      if (line.level == eng::LogLevel::Error && line.text.find(dbPath + " ") != std::string::npos &&
          line.text.find(opened.movedAside) != std::string::npos)
        logged = true;
    }
    EXPECT_TRUE(logged) << "an error naming both paths";

    EXPECT_TRUE(opened.store->All().empty());
    ASSERT_TRUE(opened.store->SetInt("fresh", 1));
    // Closed so that the directory is free again; the second open then shows that the replacement
    // is a sound database holding just the new key.
    opened.store.reset();
    PrefsStore::OpenResult again = PrefsStore::Open(dir.path());
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.movedAside, "");
    EXPECT_EQ(again.store->GetInt("fresh"), 1);
    EXPECT_EQ(again.store->All().size(), 1u);
  }
}

// Each turn overwrites the database the last one created. The three recoveries may fall within one
// second, when the timestamp alone no longer gives distinct names.
TEST(PrefsRecovery, RepeatedRecoveriesKeepEveryCopy) {
  TempDir dir;
  std::vector<std::string> moved;
  for (unsigned i = 0; i < 3; ++i) {
    // Seeds 10, 11 and 12 give each file its own contents, so the check after the loop can tell if
    // a later recovery overwrote an earlier copy.
    WriteFile(dir / "prefs.sqlite3", RandomBytes(4096, 10 + i));
    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_NE(opened.movedAside, "");
    EXPECT_TRUE(IsCorruptCopyOf(opened.movedAside, dir / "prefs.sqlite3")) << opened.movedAside;
    moved.push_back(opened.movedAside);
  }
  for (unsigned i = 0; i < 3; ++i) EXPECT_TRUE(ReadFile(moved[i]) == RandomBytes(4096, 10 + i)) << moved[i];
}

// Files that look odd but hold nothing wrong are opened in place.
TEST(PrefsRecovery, SoundFilesAreNotMovedAside) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> apply;
    std::vector<std::pair<std::string, int>> expected;
  };
  const Case cases[] = {
      {"empty file left by a crash during creation", [](const TempDir& d) { WriteFile(d / "prefs.sqlite3", ""); }, {}},
      {"database without the table",
       [](const TempDir& d) { RunSql(d / "prefs.sqlite3", "CREATE TABLE notes(x); INSERT INTO notes VALUES(1)"); },
       {}},
      {"rollback-journal database from another writer",
       [](const TempDir& d) {
         RunSql(d / "prefs.sqlite3",
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                "INSERT INTO prefs VALUES('a', 'int', 1), ('b', 'int', 2)");
       },
       {{"a", 1}, {"b", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.apply(dir);
    eng::Log::Capture log;
    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.movedAside, "");
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "")) << "nothing to report";
    EXPECT_EQ(opened.store->All().size(), c.expected.size());
    for (const auto& [key, value] : c.expected) EXPECT_EQ(opened.store->GetInt(key), value) << key;
    EXPECT_TRUE(opened.store->SetInt("new", 3));
  }
}

// Rows that do not decode are skipped with a warning; the rest of the store is served.
TEST(PrefsRecovery, UndecodableRowsAreIgnoredNotFatal) {
  TempDir dir;
  // Column value has no declared type, so SQLite keeps each value as given: 'seven' stays text and
  // 3 an integer. 4294967296 is 2^32, beyond a 32-bit int, and 1e300 is beyond the largest float,
  // about 3.4e38. TEXT affinity does not convert blobs, so the last row really has a blob for its
  // key.
  RunSql(dir / "prefs.sqlite3",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
         "INSERT INTO prefs VALUES('good', 'int', 5), ('unknown type', 'bool', 1),"
         "('too big', 'int', 4294967296), ('text as int', 'int', 'seven'), ('int as string', 'string', 3),"
         "('blob as string', 'string', x'00ff'), ('text as float', 'float', 'x'),"
         "('beyond float', 'float', 1e300);"
         "INSERT INTO prefs VALUES(x'6b6579', 'int', 1)");
  eng::Log::Capture log;
  PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(opened.movedAside, "");
  PrefsStore& s = *opened.store;
  ASSERT_EQ(s.All().size(), 1u);
  EXPECT_EQ(s.GetInt("good"), 5);
  for (const char* key : {"unknown type", "too big", "text as int", "int as string", "blob as string", "text as float",
                          "beyond float"}) {
    EXPECT_FALSE(s.HasKey(key)) << key;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, std::string("\"") + key + "\"")) << key;
  }
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "non-text key"));
  // Writing over an ignored row replaces it on disk too.
  ASSERT_TRUE(s.SetInt("too big", 1));
  // The store does not list this key, yet deleting it has to remove the row on disk.
  ASSERT_TRUE(s.DeleteKey("unknown type"));
  opened.store.reset();
  eng::Log::Capture secondLog;
  PrefsStore::OpenResult again = PrefsStore::Open(dir.path());
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(again.store->GetInt("too big"), 1);
  // A row still in the file would draw the same warning as in the first open, so its absence shows
  // that the delete reached the disk.
  EXPECT_FALSE(secondLog.Contains("\"unknown type\""));
}

// Fixes the start of the message exactly but asks of the reason only that it is there and on one
// line, since its wording may differ between systems.
void ExpectCannotWrite(const std::string& dir) {
  PrefsStore::OpenResult opened = PrefsStore::Open(dir);
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.store, nullptr);
  const std::string prefix = "cannot write to data directory " + dir + ": ";
  EXPECT_EQ(opened.error.substr(0, prefix.size()), prefix) << opened.error;
  EXPECT_GT(opened.error.size(), prefix.size()) << "a reason";
  EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
}

TEST(PrefsOpenErrors, DirectoryThatCannotBeCreated) {
  TempDir dir;
  WriteFile(dir / "file.txt", "x");
  for (const std::string& bad : {dir / "file.txt/sub", dir / "file.txt/sub/deeper", dir / "file.txt"}) {
    SCOPED_TRACE(bad);
    ExpectCannotWrite(bad);
  }
  EXPECT_EQ(ReadFile(dir / "file.txt"), "x");
  EXPECT_EQ(PrefsStore::Open("").error, "cannot write to data directory : no directory given");
}

TEST(PrefsOpenErrors, ReadOnlyDirectory) {
  TempDir dir;
  const std::string ro = dir / "ro";
  ASSERT_EQ(::mkdir(ro.c_str(), 0500), 0);
  // Permission bits do not bind root; the regular-file case above covers root.
  const std::string probe = ro + "/probe";
  // Tries a real create instead of testing for uid 0, since a process can be exempt from
  // permission bits without being root.
  if (FILE* f = std::fopen(probe.c_str(), "w")) {
    std::fclose(f);
    GTEST_SKIP() << "running with privileges that ignore directory permissions";
  }
  ExpectCannotWrite(ro);
  ExpectCannotWrite(ro + "/sub");
}

// What is left of an OpenResult once it has crossed a process boundary. The store does not travel
// with it: it closes inside OpenAs, which leaves the directory free for the caller's next open.
struct Outcome {
  bool ok = false;
  std::string error;
  std::string movedAside;
};

// Opens `dir`; `unprivileged`, as a user that file permissions bind: as root, in a child that has
// dropped to nobody.
Outcome OpenAs(const std::string& dir, bool unprivileged) {
  if (!unprivileged || ::geteuid() != 0) {
    PrefsStore::OpenResult r = PrefsStore::Open(dir);
    return {static_cast<bool>(r), r.error, r.movedAside};
  }
  int fds[2];
  if (::pipe(fds) != 0) return {false, "pipe failed", ""};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    eng::Log::SetQuiet(true);
    // The group goes first: after setuid the process no longer has the right to change its group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    PrefsStore::OpenResult r = PrefsStore::Open(dir);
    // One flag character, the error, a newline, then the moved name. The first newline ends the
    // error, so an error that contained one would be split wrongly.
    std::string out = std::string(r ? "1" : "0") + r.error + '\n' + r.movedAside;
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  // Runs until end of stream, which needs the parent's own write end closed first. Draining before
  // waitpid also keeps a child with a long message from blocking on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that could not change its user exits before writing, so no output at all marks a
  // failed helper and not a refused open.
  if (out.empty()) return {false, "the unprivileged child failed, status " + std::to_string(status), ""};
  size_t nl = out.find('\n');
  // For "1\n/x", nl is 1, so the error is substr(1, 0), which is empty, and the moved name is
  // "/x".
  return {out[0] == '1', out.substr(1, nl - 1), out.substr(nl + 1)};
}

// Things in the data directory that are not what the store expects: each is named in the message,
// and nothing in them is lost.
TEST(PrefsOpenErrors, OddFilesAreNamedForWhatTheyAre) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> setup;
    bool opens;           // else refused with `message`
    std::string message;  // with DIR for the directory; for an open, part of the logged error
    bool unprivileged = false;
  };
  auto realStore = [](const TempDir& d) {
    WriteRealStore(d.path());
    // Left usable by the unprivileged opener, except for what a case takes away.
    ::chmod(d.path().c_str(), 0777);
    ::chmod((d / "prefs.lock").c_str(), 0666);
    ::chmod((d / "prefs.sqlite3").c_str(), 0666);
  };
  const Case cases[] = {
      {"the database path is a directory",
       [](const TempDir& d) {
         ASSERT_EQ(::mkdir((d / "prefs.sqlite3").c_str(), 0755), 0);
         WriteFile(d / "prefs.sqlite3/inside.txt", "kept");
       },
       true, "preferences database DIR/prefs.sqlite3 is unusable (it is a directory, not a file); moved it to "},
      {"the database path is a pipe",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "prefs.sqlite3").c_str(), 0644), 0); },
       true, "preferences database DIR/prefs.sqlite3 is unusable (it is not a regular file); moved it to "},
      {"the lock file is a directory",
       [](const TempDir& d) { ASSERT_EQ(::mkdir((d / "prefs.lock").c_str(), 0755), 0); },
       false, "cannot use lock file DIR/prefs.lock: it is a directory, not a file"},
      {"the write-ahead log is a directory",
       [&](const TempDir& d) {
         realStore(d);
         ASSERT_EQ(::mkdir((d / "prefs.sqlite3-wal").c_str(), 0755), 0);
       },
       false,
       "cannot open preferences database DIR/prefs.sqlite3: DIR/prefs.sqlite3-wal: it is a directory, not a file"},
      {"the database file is read-only",
       [&](const TempDir& d) {
         realStore(d);
         ::chmod((d / "prefs.sqlite3").c_str(), 0444);
       },
       false,
       "cannot open preferences database DIR/prefs.sqlite3: it is read-only (Permission denied); make it writable "
       "to keep progress",
       true},
      {"a leftover write-ahead log is read-only",
       [&](const TempDir& d) {
         realStore(d);
         WriteFile(d / "prefs.sqlite3-wal", "");
         ::chmod((d / "prefs.sqlite3-wal").c_str(), 0444);
       },
       false,
       "cannot open preferences database DIR/prefs.sqlite3: DIR/prefs.sqlite3-wal is read-only (Permission denied); "
       "make it writable to keep progress",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.setup(dir);
    if (::testing::Test::HasFatalFailure()) return;
    // Replaces each DIR, of which the write-ahead log messages have two. The path serves as a
    // replacement format, where a $ would have a special meaning.
    const std::string message = std::regex_replace(c.message, std::regex("DIR"), dir.path());
    // Only a regular file is read: opening a pipe for reading would block until a writer came
    // along.
    const std::string before = std::filesystem::is_regular_file(dir / "prefs.sqlite3") ? ReadFile(dir / "prefs.sqlite3") : "";
    eng::Log::Capture log;
    Outcome o = OpenAs(dir.path(), c.unprivileged);
    if (!c.opens) {
      EXPECT_FALSE(o.ok);
      EXPECT_EQ(o.error, message);
      EXPECT_EQ(o.movedAside, "");
      if (!before.empty()) EXPECT_TRUE(ReadFile(dir / "prefs.sqlite3") == before) << "the database is left as it was";
      continue;
    }
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(IsCorruptCopyOf(o.movedAside, dir / "prefs.sqlite3")) << o.movedAside;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, message + o.movedAside));
    // Just the directory case has this inner file; the pipe, moved aside too, must not be read.
    if (std::filesystem::is_directory(o.movedAside)) EXPECT_EQ(ReadFile(o.movedAside + "/inside.txt"), "kept");
    PrefsStore::OpenResult again = PrefsStore::Open(dir.path());
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.movedAside, "");
    EXPECT_TRUE(again.store->SetInt("fresh", 1));
  }
}

TEST(PrefsOpenErrors, SecondStoreInTheSameProcessIsRefused) {
  TempDir dir;
  PrefsStore::OpenResult first = PrefsStore::Open(dir.path());
  ASSERT_TRUE(first) << first.error;
  ASSERT_TRUE(first.store->SetInt("k", 1));
  // The lock has to hold within one process as well, which fcntl record locks would not do, as
  // they never conflict with their own owner.
  PrefsStore::OpenResult second = PrefsStore::Open(dir.path());
  EXPECT_FALSE(second);
  EXPECT_EQ(second.error, "another instance is already using data directory " + dir.path());
  // Refusing must not disturb the owner.
  EXPECT_TRUE(first.store->SetInt("k", 2));
  first.store.reset();
  PrefsStore::OpenResult third = PrefsStore::Open(dir.path());
  ASSERT_TRUE(third) << third.error;
  EXPECT_EQ(third.store->GetInt("k"), 2);
}

TEST(PrefsOpenErrors, DirectoryHeldByAnotherProcessIsRefusedUntilItDies) {
  TempDir dir;
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    char status = opened && opened.store->SetInt("child", 42) ? 'r' : 'e';
    (void)!::write(ready[1], &status, 1);
    // The read blocks while the parent keeps its end open. Should the parent die, the read returns
    // and the child exits instead of lingering; for that the child closed its own copy of the
    // write end.
    char c;
    (void)!::read(hold[0], &c, 1);  // held until killed
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char status = 0;
  // Waits until the child has the store open and one value saved, so the next open cannot get in
  // first. A child that dies early gives end of stream here, as the parent's copy of the write end
  // is closed.
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ASSERT_EQ(status, 'r');

  PrefsStore::OpenResult refused = PrefsStore::Open(dir.path());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, "another instance is already using data directory " + dir.path());

  ::kill(child, SIGKILL);
  int wstatus = 0;
  // kill only sends the signal; the child's files are closed, and the directory released, once it
  // is gone.
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ::close(ready[0]);
  ::close(hold[1]);
  PrefsStore::OpenResult after = PrefsStore::Open(dir.path());
  ASSERT_TRUE(after) << after.error;
  EXPECT_EQ(after.store->GetInt("child"), 42);
}

}  // namespace
