// The process-wide facade: behaviour without a store, in memory, and over a directory.
#include "prefs/PlayerPrefs.h"

#include "core/Log.h"
#include "PrefsTestSupport.h"

namespace {

using eng::PlayerPrefs;
using eng::PrefType;
using prefs_test::TempDir;

// Exercises a store that the whole process shares through static calls, so one left open by a test
// would still be there for the next. Closing before and after each test gives every case the same
// start, with no store open.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerPrefs::Close(); }
  void TearDown() override { PlayerPrefs::Close(); }
  PlayerPrefs prefs;  // lets the shared helpers call the static functions
};

// Each comparison adds 0 or 1, so only lines at Error level count; warnings leave the total
// unchanged.
size_t ErrorCount(const eng::Log::Capture& log) {
  size_t n = 0;
  for (const eng::LogLine& line : log.lines()) n += line.level == eng::LogLevel::Error;
  return n;
}

TEST_F(PlayerPrefsTest, WithoutAStoreReadsDefaultAndWritesFailLoggingOnce) {
  eng::Log::Capture log;
  EXPECT_FALSE(PlayerPrefs::IsOpen());
  EXPECT_EQ(PlayerPrefs::GetInt("k", 4), 4);
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
  EXPECT_EQ(PlayerPrefs::GetString("k"), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  EXPECT_TRUE(PlayerPrefs::All().empty());
  EXPECT_EQ(ErrorCount(log), 0u) << "reads are quiet";

  EXPECT_FALSE(PlayerPrefs::SetInt("k", 1));
  EXPECT_FALSE(PlayerPrefs::SetFloat("k", 1.f));
  EXPECT_FALSE(PlayerPrefs::SetString("k", "v"));
  EXPECT_FALSE(PlayerPrefs::DeleteKey("k"));
  EXPECT_FALSE(PlayerPrefs::DeleteAll());
  // Five writes failed but only one line was logged, and it names SetInt because that call came
  // first.
  EXPECT_EQ(ErrorCount(log), 1u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "PlayerPrefs::SetInt"));
  EXPECT_EQ(PlayerPrefs::GetInt("k", 4), 4);

  // Each later stretch without a store is reported again, once.
  PlayerPrefs::OpenInMemory();
  // Opening and closing a store begins a new stretch, so the two failures below add one error to
  // the one already captured: 1 + 1 = 2.
  PlayerPrefs::Close();
  EXPECT_FALSE(PlayerPrefs::SetInt("k", 1));
  EXPECT_FALSE(PlayerPrefs::SetInt("k", 1));
  EXPECT_EQ(ErrorCount(log), 2u);
}

TEST_F(PlayerPrefsTest, InMemoryStoreHasTheStoreSemantics) {
  PlayerPrefs::OpenInMemory();
  EXPECT_TRUE(PlayerPrefs::IsOpen());
  ASSERT_TRUE(PlayerPrefs::SetInt("", 3));
  ASSERT_TRUE(PlayerPrefs::SetFloat("volume", 0.25f));
  ASSERT_TRUE(PlayerPrefs::SetString("name", "ghost"));
  prefs_test::ExpectOnly(prefs, "", 3);
  prefs_test::ExpectOnly(prefs, "volume", 0.25f);
  prefs_test::ExpectOnly(prefs, "name", std::string("ghost"));

  std::vector<eng::PrefEntry> all = PlayerPrefs::All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "");
  // "name" was written after "volume" yet is listed before it: entries come back in key order, not
  // write order.
  EXPECT_EQ(all[1].key, "name");
  EXPECT_EQ(all[1].type, PrefType::String);
  EXPECT_EQ(all[2].key, "volume");

  EXPECT_TRUE(PlayerPrefs::DeleteKey("name"));
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_TRUE(PlayerPrefs::All().empty());

  ASSERT_TRUE(PlayerPrefs::SetInt("left", 1));
  PlayerPrefs::OpenInMemory();
  EXPECT_FALSE(PlayerPrefs::HasKey("left")) << "a new in-memory store starts empty";
}

TEST_F(PlayerPrefsTest, DirectoryStorePersistsAndCanBeReopenedWhileOpen) {
  TempDir dir;
  PlayerPrefs::OpenResult opened = PlayerPrefs::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(opened.error, "");
  ASSERT_TRUE(PlayerPrefs::SetInt("level", 12));
  // Opening the same directory again releases the current store first rather than locking itself out.
  opened = PlayerPrefs::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
  PlayerPrefs::Close();
  // With the store closed the read gives 0, so the 12 seen after the next Open must come from the
  // directory and not from a value kept in memory.
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 0);
  ASSERT_TRUE(PlayerPrefs::Open(dir.path()));
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
}

TEST_F(PlayerPrefsTest, FailedOpenLeavesNoStore) {
  TempDir dir;
  prefs_test::WriteFile(dir / "file.txt", "x");
  // A working store is open first so that the failed Open has something to drop; it must not stay
  // in use as a fallback.
  PlayerPrefs::OpenInMemory();
  PlayerPrefs::OpenResult bad = PlayerPrefs::Open(dir / "file.txt/sub");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error.rfind("cannot write to data directory " + (dir / "file.txt/sub") + ": ", 0), 0u) << bad.error;
  EXPECT_FALSE(PlayerPrefs::IsOpen());

  // Held directly instead of through the facade, so the facade releasing its own store cannot free
  // this directory. It has to stay in scope until the second Open has been refused.
  auto held = eng::PrefsStore::Open(dir / "held");
  ASSERT_TRUE(held) << held.error;
  PlayerPrefs::OpenResult busy = PlayerPrefs::Open(dir / "held");
  EXPECT_FALSE(busy);
  EXPECT_EQ(busy.error, "another instance is already using data directory " + (dir / "held"));
  EXPECT_FALSE(PlayerPrefs::IsOpen());
}

TEST_F(PlayerPrefsTest, ReportsRecoveryFromACorruptDatabase) {
  TempDir dir;
  prefs_test::WriteFile(dir / "prefs.sqlite3", "garbage, not a database");
  // The capture must exist before Open, because the recovery is logged during that call.
  eng::Log::Capture log;
  PlayerPrefs::OpenResult opened = PlayerPrefs::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_NE(opened.movedAside, "");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, opened.movedAside));
  EXPECT_TRUE(PlayerPrefs::SetInt("k", 1));
}

}  // namespace
