// Saves that fail (a full disk): the new values stay in effect for the run, are saved once there is
// room, and the problem is reported once per stretch.
#include <functional>
#include <map>
#include <optional>

#include "core/Log.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsStore.h"
#include "PrefsTestSupport.h"

namespace {

using eng::PrefsStore;
using eng::Preferences;
using prefs_test::TempDir;

// Makes saves fail on demand through SetSaveFault and follows a stretch of failures from start to
// end: reads show the new values at once, the unsaved count and problem text are raised, and a
// later write or SaveUnsaved clears both. The first tests drive a PrefsStore directly and reopen
// its directory to see what the file holds. The Preferences test does the same through the
// process-wide interface, where a handler hears of the start and the end of a stretch.
constexpr const char* kFull = "database or disk is full";

using Contents = std::map<std::string, int>;

// std::get throws for a float or string entry, so this suits stores of ints only.
Contents IntsOf(const PrefsStore& s) {
  Contents out;
  for (const eng::PrefEntry& e : s.All()) out[e.key] = std::get<int>(e.value);
  return out;
}

size_t Errors(const eng::Log::Capture& log) {
  size_t n = 0;
  for (const eng::LogLine& l : log.lines()) n += l.level == eng::LogLevel::Error;
  return n;
}

TEST(PrefsSave, ChangesMadeWhileTheDiskIsFullAreKeptAndSavedLater) {
  struct Case {
    const char* name;
    std::function<void(PrefsStore&)> whileFull;
    Contents memory;  // while full, and on disk once saved
    // How saving resumes: the next write (which then is on disk too), or the periodic retry.
    bool resumeWithAWrite;
  };
  const Case cases[] = {
      {"a new key", [](PrefsStore& s) { s.SetInt("level", 2); }, {{"coins", 50}, {"level", 2}, {"gun", 1}}, true},
      {"an overwrite", [](PrefsStore& s) { s.SetInt("gun", 7); }, {{"coins", 50}, {"gun", 7}}, false},
      {"several writes of one key, the last wins",
       [](PrefsStore& s) {
         s.SetInt("coins", 60);
         s.SetInt("coins", 70);
         s.SetInt("coins", 50);  // back to what is on disk: still saved, as memory says
       },
       {{"coins", 50}, {"gun", 1}},
       false},
      {"a delete", [](PrefsStore& s) { s.DeleteKey("gun"); }, {{"coins", 50}}, true},
      {"a delete, then the key again", [](PrefsStore& s) {
         s.DeleteKey("gun");
         s.SetInt("gun", 3);
       },
       {{"coins", 50}, {"gun", 3}}, false},
      {"delete all, then new keys",
       [](PrefsStore& s) {
         // The order has to survive until the save: dropping the delete would bring coins and gun
         // back on reopening, and running it last would lose level.
         s.DeleteAll();
         s.SetInt("level", 1);
       },
       {{"level", 1}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
      ASSERT_TRUE(opened) << opened.error;
      PrefsStore& s = *opened.store;
      ASSERT_TRUE(s.SetInt("coins", 50));
      ASSERT_TRUE(s.SetInt("gun", 1));

      eng::Log::Capture log;
      // Set after two good saves, so the file holds coins 50 and gun 1 at the start of each case.
      s.SetSaveFault([] { return std::string(kFull); });
      c.whileFull(s);
      EXPECT_EQ(IntsOf(s), c.memory) << "reads see every change";
      EXPECT_EQ(s.saveProblem(), kFull);
      EXPECT_GT(s.unsavedCount(), 0u);
      // A retry that fails must not log a second error, which the count on the next line checks.
      EXPECT_FALSE(s.SaveUnsaved());
      EXPECT_EQ(Errors(log), 1u) << "one error for the whole stretch";
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, std::string("prefs: cannot save to ") + s.databasePath() + ": " + kFull));

      s.SetSaveFault(nullptr);
      Contents expected = c.memory;
      if (c.resumeWithAWrite) {
        EXPECT_TRUE(s.SetInt("later", 9));
        expected["later"] = 9;
      } else {
        EXPECT_TRUE(s.SaveUnsaved());
      }
      EXPECT_EQ(s.unsavedCount(), 0u);
      EXPECT_EQ(s.saveProblem(), "");
      EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "works again"));
      EXPECT_EQ(IntsOf(s), expected);
      opened.store.reset();

      PrefsStore::OpenResult again = PrefsStore::Open(dir.path());
      ASSERT_TRUE(again) << again.error;
      EXPECT_EQ(IntsOf(*again.store), expected) << "the file holds the latest values";
    }
  }
}

TEST(PrefsSave, ClosingWhileStillFullKeepsWhatWasLastSaved) {
  TempDir dir;
  {
    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(opened) << opened.error;
    ASSERT_TRUE(opened.store->SetInt("level", 1));
    opened.store->SetSaveFault([] { return std::string(kFull); });
    EXPECT_FALSE(opened.store->SetInt("level", 2));
    // Starts after the failed write, so the error found below comes from closing the store.
    eng::Log::Capture log;
    opened.store.reset();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "1 change(s) that could not be saved: " + std::string(kFull)));
  }
  PrefsStore::OpenResult again = PrefsStore::Open(dir.path());
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(again.movedAside, "");
  EXPECT_EQ(again.store->GetInt("level"), 1);
}

// What the program sees: the level it was told, and one report per stretch of failures.
TEST(PrefsSave, PreferencesReportTheProblemOnceAndWhenItEnds) {
  TempDir dir;
  // Preferences is shared by the whole process, so a store another test left open is closed first.
  Preferences::Close();
  std::vector<std::string> heard;
  Preferences::SetSaveProblemHandler([&](const std::string& problem) {
    // Runs outside the lock: reading back must not deadlock.
    heard.push_back(problem + " level=" + std::to_string(Preferences::GetInt("level")));
  });
  ASSERT_TRUE(Preferences::Open(dir.path()));
  ASSERT_TRUE(Preferences::SetInt("level", 1));
  EXPECT_TRUE(heard.empty());

  Preferences::SetSaveFault(kFull);
  EXPECT_FALSE(Preferences::SetInt("level", 2));
  EXPECT_EQ(Preferences::GetInt("level"), 2) << "the game starts the mission it asked for";
  EXPECT_FALSE(Preferences::SetInt("coins", 5));
  EXPECT_FALSE(Preferences::SaveUnsaved());
  EXPECT_EQ(Preferences::unsavedCount(), 2u);
  // Three failures give one report, and its level is 2 because the handler runs when the new value
  // can already be read.
  EXPECT_EQ(heard, (std::vector<std::string>{std::string(kFull) + " level=2"}));

  Preferences::SetSaveFault("");
  EXPECT_TRUE(Preferences::SaveUnsaved());
  // An empty problem text tells that the stretch is over; hence the entry starts at the space.
  EXPECT_EQ(heard.back(), " level=2");
  EXPECT_EQ(heard.size(), 2u);

  // A new stretch is reported again.
  Preferences::SetSaveFault(kFull);
  Preferences::SetInt("level", 3);
  EXPECT_EQ(heard.size(), 3u);
  // Closing ends it.
  Preferences::Close();
  EXPECT_EQ(heard.size(), 4u);
  // The level is back to the default 0, so by the time the handler runs the store is closed.
  EXPECT_EQ(heard.back(), " level=0");
  // The handler refers to this test's local vector and must not outlive it.
  Preferences::SetSaveProblemHandler(nullptr);

  ASSERT_TRUE(Preferences::Open(dir.path()));
  // Level 3 was never saved, so the file still has the 2 written by SaveUnsaved.
  EXPECT_EQ(Preferences::GetInt("level"), 2);
  EXPECT_EQ(Preferences::GetInt("coins"), 5);
  Preferences::Close();
}

TEST(PrefsSave, InMemoryStoresNeverHaveAnythingUnsaved) {
  std::unique_ptr<PrefsStore> s = PrefsStore::OpenInMemory();
  // A fault has no effect here, as a memory store has no file to save to.
  s->SetSaveFault([] { return std::string(kFull); });
  EXPECT_TRUE(s->SetInt("k", 1));
  EXPECT_TRUE(s->DeleteAll());
  EXPECT_EQ(s->unsavedCount(), 0u);
  EXPECT_EQ(s->saveProblem(), "");
}

}  // namespace
