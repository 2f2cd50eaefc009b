// Values, types, deletion and persistence of PrefsStore, on disk and in memory.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <csignal>
#include <limits>

#include "core/Log.h"
#include "prefs/PrefsStore.h"
#include "PrefsTestSupport.h"

namespace {

using eng::PrefEntry;
using eng::PrefsStore;
using eng::PrefType;
using eng::PrefValue;
using prefs_test::ExpectOnly;
using prefs_test::TempDir;

// Puts the same checks on values, types, deletion and listing to a store on disk and to one in
// memory, chosen by the test parameter. Reopen sits between the writes and the checks: in file
// mode it closes and reopens the store, so the checks read what was persisted, and in memory mode
// it leaves the store alone. The plain file tests at the end look at the files themselves and
// force a real write failure by lowering a limit of the whole process.
enum class Mode { File, Memory };
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Mode;
// without it failures would not show these names.
void PrintTo(Mode m, std::ostream* os) { *os << (m == Mode::File ? "File" : "Memory"); }

class PrefsStoreTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { Reopen(); }

  // Closes and opens the same directory; an in-memory store is kept as it is.
  void Reopen() {
    if (GetParam() == Mode::Memory) {
      if (!store_) store_ = PrefsStore::OpenInMemory();
      return;
    }
    // Closed first, because opening a directory that a live store still holds is refused.
    store_.reset();
    PrefsStore::OpenResult opened = PrefsStore::Open(dir_.path());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.movedAside, "");
    store_ = std::move(opened.store);
  }

  // In file mode the reference dies with the next Reopen, so tests call this afresh instead of
  // keeping it.
  PrefsStore& store() { return *store_; }

  // Declared before store_ and so destroyed after it: the store is closed before its directory
  // goes.
  TempDir dir_;
  std::unique_ptr<PrefsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Modes, PrefsStoreTest, ::testing::Values(Mode::File, Mode::Memory),
                         [](const auto& info) { return info.param == Mode::File ? "File" : "Memory"; });

struct RoundTrip {
  const char* name;
  std::string key;
  PrefValue value;
};

const std::vector<RoundTrip>& RoundTrips() {
  // Keys must differ, since the test compares the number of entries with the number of rows. Where
  // a string holds NUL bytes its length is passed, as a bare literal would be cut at the first
  // one.
  static const std::vector<RoundTrip> cases = {
      {"empty key", "", 17},
      {"int max", "i.max", INT_MAX},
      {"int min", "i.min", INT_MIN},
      {"int zero", "i.zero", 0},
      {"float", "f.tenth", 0.1f},
      {"float negative zero", "f.negzero", -0.0f},
      {"float infinity", "f.inf", std::numeric_limits<float>::infinity()},
      {"float -infinity", "f.-inf", -std::numeric_limits<float>::infinity()},
      {"float NaN", "f.nan", std::numeric_limits<float>::quiet_NaN()},
      {"float signalling NaN", "f.snan", std::numeric_limits<float>::signaling_NaN()},
      {"float max", "f.max", FLT_MAX},
      {"float lowest", "f.lowest", -FLT_MAX},
      {"float smallest subnormal", "f.denorm", FLT_TRUE_MIN},
      {"empty string", "s.empty", std::string()},
      {"string with NUL bytes", "s.nul", std::string("a\0b\0", 4)},
      {"UTF-8 string", "s.utf8", std::string("\xd0\xbf\xd1\x80\xd0\xb8\xd1\x86\xd0\xb5\xd0\xbb \xe2\x9c\x93")},
      {"bytes that are not UTF-8", "s.bytes", std::string("\xff\xfe\x80", 3)},
      {"long string", "s.long", std::string(300000, 'x')},
      {"key with NUL byte", std::string("k\0k", 3), 3},
      {"key that is a prefix of another", std::string("k", 1), 4},
      {"key with SQL and quotes", "a 'b' \"c\"; DROP TABLE prefs; --", std::string("v")},
      {"key not UTF-8", std::string("\xc3\x28", 2), 5},
      {"long key", std::string(5000, 'k'), 6.5f},
  };
  return cases;
}

TEST_P(PrefsStoreTest, ValuesRoundTripExactlyAndOnlyThroughTheirOwnType) {
  auto checkAll = [&](const char* when) {
    for (const RoundTrip& c : RoundTrips()) {
      SCOPED_TRACE(std::string(c.name) + " (" + when + ")");
      ExpectOnly(store(), c.key, c.value);
    }
  };
  // Writes all rows before checking any, so a key confused with another shows up: were keys cut at
  // a NUL, "k\0k" would become "k" and its 3 would be overwritten by 4.
  for (const RoundTrip& c : RoundTrips()) ASSERT_TRUE(prefs_test::Set(store(), c.key, c.value)) << c.name;
  checkAll("written");
  Reopen();
  checkAll("reopened");
  EXPECT_EQ(store().All().size(), RoundTrips().size());
}

TEST_P(PrefsStoreTest, MissingKeysReturnTheDefault) {
  ASSERT_TRUE(store().SetInt("present", 1));
  // "presen" and "present " differ from the stored key by one character at the end, which catches
  // prefix matching and trimming.
  for (std::string_view key : {"absent", "", "presen", "present "}) {
    SCOPED_TRACE(std::string(key));
    EXPECT_FALSE(store().HasKey(key));
    EXPECT_EQ(store().GetInt(key), 0);
    EXPECT_EQ(store().GetInt(key, -9), -9);
    EXPECT_EQ(store().GetFloat(key), 0.f);
    EXPECT_EQ(store().GetFloat(key, 2.5f), 2.5f);
    EXPECT_EQ(store().GetString(key), "");
    EXPECT_EQ(store().GetString(key, "dflt"), "dflt");
  }
  // A default-constructed view is the empty key, not something SQLite would take as NULL.
  EXPECT_FALSE(store().HasKey(std::string_view()));
  ASSERT_TRUE(store().SetInt(std::string_view(), 5));
  EXPECT_EQ(store().GetInt(""), 5);
}

TEST_P(PrefsStoreTest, SettingAnotherTypeReplacesTheValue) {
  const PrefValue sequence[] = {7, 7.f, std::string("7"), 8, std::string(""), 0.f};
  for (const PrefValue& v : sequence) {
    SCOPED_TRACE(prefs_test::Describe(v));
    ASSERT_TRUE(prefs_test::Set(store(), "", v));
    ExpectOnly(store(), "", v);
    Reopen();
    ExpectOnly(store(), "", v);
    ASSERT_EQ(store().All().size(), 1u);
    // Ties the order of PrefType to the order of alternatives in PrefValue: reordering one without
    // the other fails here.
    EXPECT_EQ(static_cast<size_t>(store().All()[0].type), v.index());
  }
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  for (const char* k : {"a", "b", "c", ""}) ASSERT_TRUE(store().SetString(k, k));
  EXPECT_TRUE(store().DeleteKey("b"));
  EXPECT_TRUE(store().DeleteKey(""));
  // Deleting a key that was never set, or was deleted before, counts as success.
  EXPECT_TRUE(store().DeleteKey("never-set"));
  EXPECT_TRUE(store().DeleteKey("b"));
  Reopen();
  EXPECT_EQ(store().GetString("a"), "a");
  EXPECT_EQ(store().GetString("c"), "c");
  EXPECT_FALSE(store().HasKey("b"));
  EXPECT_FALSE(store().HasKey(""));
  EXPECT_EQ(store().GetString("b", "gone"), "gone");

  EXPECT_TRUE(store().DeleteAll());
  EXPECT_TRUE(store().All().empty());
  Reopen();
  EXPECT_TRUE(store().All().empty());
  EXPECT_TRUE(store().DeleteAll());

  ASSERT_TRUE(store().SetInt("a", 2));
  Reopen();
  EXPECT_EQ(store().GetInt("a"), 2);
}

TEST_P(PrefsStoreTest, AllListsEntriesSortedBytewise) {
  ASSERT_TRUE(store().SetInt("b", 2));
  ASSERT_TRUE(store().SetString("\xff", "high"));
  ASSERT_TRUE(store().SetFloat("a", 1.5f));
  ASSERT_TRUE(store().SetInt(std::string("a\0", 2), 3));
  ASSERT_TRUE(store().SetInt("B", 4));
  ASSERT_TRUE(store().SetString("", "empty"));
  Reopen();
  std::vector<PrefEntry> all = store().All();
  std::vector<std::string> keys;
  for (const PrefEntry& e : all) keys.push_back(e.key);
  // Bytes compare as unsigned: "B" (0x42) comes before "a" (0x61), "a" before its own extension
  // "a\0", and 0xff last. As signed chars 0xff would be -1 and sort ahead of "B".
  EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", std::string("a\0", 2), "b", "\xff"}));
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].type, PrefType::String);
  EXPECT_EQ(std::get<std::string>(all[0].value), "empty");
  EXPECT_EQ(all[2].type, PrefType::Float);
  EXPECT_EQ(std::get<float>(all[2].value), 1.5f);
  EXPECT_EQ(all[4].type, PrefType::Int);
  EXPECT_EQ(std::get<int>(all[4].value), 2);
}

TEST(PrefsStoreFiles, CreatesMissingDirectoriesAndUsesWal) {
  TempDir dir;
  const std::string data = dir / "nested/deeper/data";
  {
    PrefsStore::OpenResult opened = PrefsStore::Open(data);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.store->databasePath(), data + "/prefs.sqlite3");
    ASSERT_TRUE(opened.store->SetInt("k", 1));
    EXPECT_TRUE(std::filesystem::exists(data + "/prefs.lock"));
  }
  // Bytes 18 and 19 of the header are the read/write format versions: 2 means WAL.
  std::string header = prefs_test::ReadFile(data + "/prefs.sqlite3").substr(0, 20);
  // Fatal, because the reads of header[18] and header[19] need the full 20 bytes.
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
}

// Lowers the file size limit so SQLite's next large write to the WAL fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // A write past the limit raises SIGXFSZ, which kills the process by default. With the signal
    // ignored the write fails with EFBIG instead, so this has to come before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit drops; the hard limit stays, so the destructor can raise it again
    // without privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // Limit first, then handler, so at no time is the limit low while the signal can kill.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// A real failure from the file system: the write past the size limit fails inside SQLite.
TEST(PrefsStoreFiles, WritesPastTheFileSizeLimitStayInMemoryAndAreSavedOnceThereIsRoom) {
  TempDir dir;
  // 2 << 20 is 2097152 bytes, eight times the 262144 the limit allows, so the value cannot fit.
  const std::string big(2 << 20, 'x');
  struct Case {
    const char* name;
    std::function<bool(PrefsStore&)> write;
  };
  const Case cases[] = {
      {"new key", [&](PrefsStore& s) { return s.SetString("new", big); }},
      {"overwrite", [&](PrefsStore& s) { return s.SetString("kept", big); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
      ASSERT_TRUE(opened) << opened.error;
      PrefsStore& s = *opened.store;
      // Both cases share one directory, so the second has to clear what the first saved.
      ASSERT_TRUE(s.DeleteAll());
      ASSERT_TRUE(s.SetString("kept", "old"));
      eng::Log::Capture log;
      bool ok;
      {
        // The limit holds for the whole process, so its scope covers just the writes that should
        // fail.
        FileSizeLimit limit(256 * 1024);
        ok = c.write(s);
        EXPECT_FALSE(s.SetInt("small", 1)) << "saved along with the big one, so it fails too";
      }
      EXPECT_FALSE(ok);
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "prefs: cannot save to " + s.databasePath()));
      EXPECT_NE(s.saveProblem(), "");
      // The big value and "small".
      EXPECT_EQ(s.unsavedCount(), 2u);
      // The game goes on with what it was told.
      EXPECT_EQ(s.GetString(c.name == std::string("new key") ? "new" : "kept").size(), big.size());
      EXPECT_EQ(s.GetInt("small"), 1);
      // The limit is gone: the next write saves everything.
      EXPECT_TRUE(s.SetInt("after", 1));
      EXPECT_EQ(s.unsavedCount(), 0u);
      EXPECT_EQ(s.saveProblem(), "");
      EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "works again"));
    }
    PrefsStore::OpenResult reopened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.movedAside, "");
    const PrefsStore& r = *reopened.store;
    if (c.name == std::string("new key")) {
      EXPECT_EQ(r.GetString("kept"), "old");
      EXPECT_EQ(r.GetString("new").size(), big.size());
    } else {
      EXPECT_EQ(r.GetString("kept").size(), big.size());
      // "new" was saved by the first case, so this also shows that DeleteAll reached the file.
      EXPECT_FALSE(r.HasKey("new"));
    }
    EXPECT_EQ(r.GetInt("small"), 1);
    EXPECT_EQ(r.GetInt("after"), 1);
  }
}

}  // namespace
