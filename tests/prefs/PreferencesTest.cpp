// The process-wide facade: behaviour without a store, in memory, and over a directory.
#include "prefs/Preferences.h"

#include "core/Log.h"
#include "PrefsTestSupport.h"

namespace {

using eng::Preferences;
using eng::PrefType;
using prefs_test::TempDir;

// The store behind the static calls outlives a single test, so both hooks close it: SetUp clears
// whatever ran earlier in the process, TearDown whatever this test opened.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::Close(); }
  void TearDown() override { Preferences::Close(); }
  Preferences prefs;  // lets the shared helpers call the static functions
};

size_t ErrorCount(const eng::Log::Capture& log) {
  size_t n = 0;
  for (const eng::LogLine& line : log.lines()) n += line.level == eng::LogLevel::Error;
  return n;
}

// Reads hand back the caller's default in silence; writes return false, and only the first failure
// of a stretch is logged.
TEST_F(PreferencesTest, WithoutAStoreReadsDefaultAndWritesFailLoggingOnce) {
  eng::Log::Capture log;
  EXPECT_FALSE(Preferences::IsOpen());
  EXPECT_EQ(Preferences::GetInt("k", 4), 4);
  EXPECT_EQ(Preferences::GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(Preferences::GetString("k", "d"), "d");
  EXPECT_EQ(Preferences::GetString("k"), "");
  EXPECT_FALSE(Preferences::HasKey("k"));
  EXPECT_TRUE(Preferences::All().empty());
  EXPECT_EQ(ErrorCount(log), 0u) << "reads are quiet";

  EXPECT_FALSE(Preferences::SetInt("k", 1));
  EXPECT_FALSE(Preferences::SetFloat("k", 1.f));
  EXPECT_FALSE(Preferences::SetString("k", "v"));
  EXPECT_FALSE(Preferences::DeleteKey("k"));
  EXPECT_FALSE(Preferences::DeleteAll());
  EXPECT_EQ(ErrorCount(log), 1u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Preferences::SetInt"));
  // The refused SetInt left nothing behind: the default 4 is returned, not the 1 passed above.
  EXPECT_EQ(Preferences::GetInt("k", 4), 4);

  // Each later stretch without a store is reported again, once.
  Preferences::OpenInMemory();
  // Errors pile up in the same capture, so the expected total is the earlier one plus one for this
  // new stretch, although two writes fail in it.
  Preferences::Close();
  EXPECT_FALSE(Preferences::SetInt("k", 1));
  EXPECT_FALSE(Preferences::SetInt("k", 1));
  EXPECT_EQ(ErrorCount(log), 2u);
}

TEST_F(PreferencesTest, InMemoryStoreHasTheStoreSemantics) {
  Preferences::OpenInMemory();
  EXPECT_TRUE(Preferences::IsOpen());
  ASSERT_TRUE(Preferences::SetInt("", 3));
  ASSERT_TRUE(Preferences::SetFloat("volume", 0.25f));
  ASSERT_TRUE(Preferences::SetString("name", "ghost"));
  prefs_test::ExpectOnly(prefs, "", 3);
  prefs_test::ExpectOnly(prefs, "volume", 0.25f);
  prefs_test::ExpectOnly(prefs, "name", std::string("ghost"));

  std::vector<eng::PrefEntry> all = Preferences::All();
  // Fatal on a mismatch, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, "");
  // Listed by key: "name" precedes "volume" although it was written last.
  EXPECT_EQ(all[1].key, "name");
  EXPECT_EQ(all[1].type, PrefType::String);
  EXPECT_EQ(all[2].key, "volume");

  EXPECT_TRUE(Preferences::DeleteKey("name"));
  EXPECT_FALSE(Preferences::HasKey("name"));
  EXPECT_TRUE(Preferences::DeleteAll());
  EXPECT_TRUE(Preferences::All().empty());

  ASSERT_TRUE(Preferences::SetInt("left", 1));
  Preferences::OpenInMemory();
  EXPECT_FALSE(Preferences::HasKey("left")) << "a new in-memory store starts empty";
}

TEST_F(PreferencesTest, DirectoryStorePersistsAndCanBeReopenedWhileOpen) {
  TempDir dir;
  Preferences::OpenResult opened = Preferences::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(opened.error, "");
  ASSERT_TRUE(Preferences::SetInt("level", 12));
  // Opening the same directory again releases the current store first rather than locking itself out.
  opened = Preferences::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  // The value was written through the previous store and no save call was made, so releasing that
  // store must have kept it.
  EXPECT_EQ(Preferences::GetInt("level"), 12);
  Preferences::Close();
  EXPECT_EQ(Preferences::GetInt("level"), 0);
  ASSERT_TRUE(Preferences::Open(dir.path()));
  EXPECT_EQ(Preferences::GetInt("level"), 12);
}

TEST_F(PreferencesTest, FailedOpenLeavesNoStore) {
  TempDir dir;
  prefs_test::WriteFile(dir / "file.txt", "x");
  Preferences::OpenInMemory();
  // file.txt is a regular file, so no directory can be made beneath it, and the in-memory store
  // opened just before must be gone afterwards.
  Preferences::OpenResult bad = Preferences::Open(dir / "file.txt/sub");
  EXPECT_FALSE(bad);
  // Searching with rfind from position 0 can match only at the start, so the prefix is fixed while
  // the reason after the colon may vary.
  EXPECT_EQ(bad.error.rfind("cannot write to data directory " + (dir / "file.txt/sub") + ": ", 0), 0u) << bad.error;
  EXPECT_FALSE(Preferences::IsOpen());

  // This second owner is independent of the facade and must stay alive across the Open below, or
  // the directory would no longer be in use.
  auto held = eng::PrefsStore::Open(dir / "held");
  ASSERT_TRUE(held) << held.error;
  Preferences::OpenResult busy = Preferences::Open(dir / "held");
  EXPECT_FALSE(busy);
  EXPECT_EQ(busy.error, "another instance is already using data directory " + (dir / "held"));
  EXPECT_FALSE(Preferences::IsOpen());
}

TEST_F(PreferencesTest, ReportsRecoveryFromACorruptDatabase) {
  TempDir dir;
  prefs_test::WriteFile(dir / "prefs.sqlite3", "garbage, not a database");
  eng::Log::Capture log;
  Preferences::OpenResult opened = Preferences::Open(dir.path());
  ASSERT_TRUE(opened) << opened.error;
  // A successful Open can still report damage: movedAside is filled in, the same text appears in
  // an Error line, and the store accepts writes.
  EXPECT_NE(opened.movedAside, "");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, opened.movedAside));
  EXPECT_TRUE(Preferences::SetInt("k", 1));
}

}  // namespace
