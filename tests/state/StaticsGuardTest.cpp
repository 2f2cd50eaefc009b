// No game static can be forgotten by ResetStatics(): the game's sources are scanned for static
// data members and mutable values at file or function scope, and each must be registered through
// GameStatic(). This program links every object file of the game, so every registration runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/StaticScan.h"
#include "state/GameStatics.h"

namespace {

using staticscan::Finding;
using staticscan::Kind;

// The path has no leading slash and uses forward slashes, the form that UnregisteredStatics
// compares with the end of a registered file path.
struct Source {
  std::string path;  // relative to the source root, "src/gameplay/UIHandler.h"
  std::string text;
};

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
// Accepts a registered name with more namespaces in front than the scan saw:
// `game::Fake::Instance` names `Fake::Instance`. The `::` in the suffix keeps `MyFake::Instance`
// from matching.
bool Names(const std::string& registered, const std::string& declared) {
  return registered == declared || EndsWith(registered, "::" + declared);
}

// One message per static of `sources` that is not registered, naming its file and line.
std::vector<std::string> UnregisteredStatics(const std::vector<Source>& sources,
                                             const std::vector<RegisteredStatic>& registry) {
  std::vector<std::string> problems;
  for (const Source& src : sources) {
    for (const Finding& f : staticscan::Scan(src.text)) {
      // Constants have nothing to reset, and a static with a process-wide reason is exempt, as
      // `g_shared` is in the test below through the comment above it.
      if (f.constant || !staticscan::ProcessWideReason(f).empty()) continue;
      const std::string at = src.path + ":" + std::to_string(f.line) + ": ";
      const std::string full = f.scope.empty() ? f.name : f.scope + "::" + f.name;
      // Reported whatever the registry holds, since no registration can make this form acceptable.
      // The same goes for in-class initialisers below.
      if (f.kind == Kind::FunctionLocal) {
        problems.push_back(at + "function-local static `" + f.name +
                           "` cannot be reset before its first call: move it to file scope and declare it "
                           "with GameStatic() (or make it const).");
        continue;
      }
      if (f.kind == Kind::Member && f.inClassInit) {
        problems.push_back(at + "static member `" + full +
                           "` is initialised in its class, where it cannot register itself: declare it `static T " +
                           f.name + ";` and define it in the .cpp as `T " + full + " = GameStatic(&" + f.name +
                           ", \"" + full + "\", start);`.");
        continue;
      }
      // A match anywhere in the registry settles it, so `misnamed` counts only when no entry fits.
      bool found = false;
      std::string misnamed;
      for (const RegisteredStatic& r : registry) {
        // A member is declared in a header but registered where it is defined, so file and line
        // would not agree and the name alone decides.
        if (f.kind == Kind::Member) {
          found = found || Names(r.name, full);
          continue;
        }
        // Works on a copy because the registry is const. Backslashes become slashes so that paths
        // recorded in either style compare equal.
        std::string file = r.file;
        std::replace(file.begin(), file.end(), '\\', '/');
        // The registry may hold an absolute path, so `/root/src/gameplay/Fake.cpp` matches
        // `src/gameplay/Fake.cpp`. The added slash stops a folder such as `othersrc` from
        // matching. The line may fall anywhere from the first to the last line of the declaration,
        // since a long one can be split over several.
        if ((file == src.path || EndsWith(file, "/" + src.path)) && r.line >= unsigned(f.line) &&
            r.line <= unsigned(f.lastLine)) {
          // An entry at the right place under another name is kept for the message, so the reader
          // learns of the wrong name and not of a missing registration.
          if (Names(r.name, f.name)) found = true;
          else misnamed = r.name;
        }
      }
      if (found) continue;
      if (!misnamed.empty()) {
        problems.push_back(at + "`" + f.name + "` is registered as `" + misnamed + "`, which does not name it.");
      } else if (f.kind == Kind::Member) {
        problems.push_back(at + "static member `" + full + "` is not registered: define it in the .cpp as `T " + full +
                           " = GameStatic(&" + f.name + ", \"" + full + "\", start);`.");
      } else {
        problems.push_back(at + "`" + f.name +
                           "` is not registered: declare it with GameStatic(&" + f.name +
                           ", \"namespace::" + f.name + "\", start) (or make it const). If it is, its name may be "
                           "taken: see the error logged at start-up.");
      }
    }
  }
  return problems;
}

std::vector<Source> GameSources() {
  const std::filesystem::path root = SNIPER_SOURCE_DIR;
  std::vector<Source> out;
  // The list mixes folders with one single file, and the paths that come back are relative to
  // `root`, which is why they are joined to it again for reading. Statics in a folder that is not
  // listed here are not checked.
  for (const char* dir : {"src/state", "src/gameplay", "src/ads", "src/scenes", "src/menu", "src/services", "src/main.cpp"})
    for (const std::string& file : staticscan::SourcesUnder(root, dir)) out.push_back({file, staticscan::ReadFile(root / file)});
  return out;
}

TEST(GameStaticsGuard, EveryStaticOfTheGameIsRegistered) {
  std::vector<Source> sources = GameSources();
  // Without this, a wrong source folder would give an empty scan, no problems and a test that
  // passes without checking anything.
  ASSERT_GT(sources.size(), 40u) << "the game's sources are not where the test looks: " << SNIPER_SOURCE_DIR;
  std::vector<std::string> problems = UnregisteredStatics(sources, GameStatics::All());
  for (const std::string& p : problems) ADD_FAILURE() << p;
  EXPECT_GE(GameStatics::All().size(), 30u) << "the registrations did not run";
}

TEST(GameStaticsGuard, NamesTheFileAndLineOfWhatIsMissing) {
  const std::vector<Source> sources = {
      {"src/gameplay/Fake.h", R"(#pragma once
class Fake {
 public:
  static Fake* Instance;
  static Fake* Forgotten;
  static inline int counter = 0;
  static constexpr int kFixed = 1;
};)"},
      {"src/gameplay/Fake.cpp", R"(#include "gameplay/Fake.h"
Fake* Fake::Instance = GameStatic(&Instance, "Fake::Instance", nullptr);
Fake* Fake::Forgotten = nullptr;
namespace {
long g_loads = GameStatic(&g_loads, "Fake::g_wrong", 0L);
long g_counted = 0;
// process-wide: what the test allows
long g_shared = 0;
}
int Count() {
  static int calls = 0;
  return ++calls;
})"},
  };
  // The check reads just the name, file and line of an entry, so the two callbacks can be empty.
  // The second entry sits on the line of `g_loads` but bears another name, to bring out the
  // misnamed message.
  std::vector<RegisteredStatic> registry = {
      {"Fake::Instance", "/root/src/gameplay/Fake.cpp", 2, [] {}, [] { return nlohmann::json(); }},
      {"Fake::g_wrong", "/root/src/gameplay/Fake.cpp", 5, [] {}, [] { return nlohmann::json(); }},
  };
  std::vector<std::string> problems = UnregisteredStatics(sources, registry);
  // Six problems come from five statics, because `Forgotten` is reported at its declaration and
  // again at its definition. `Instance`, `kFixed` and `g_shared` must give none. This is an ASSERT
  // because the lines below index the vector.
  ASSERT_EQ(problems.size(), 6u) << ::testing::PrintToString(problems);
  // `rfind(text, 0)` can match only at position 0, so a result of 0 means that the message starts
  // with the text.
  EXPECT_EQ(problems[0].rfind("src/gameplay/Fake.h:5: static member `Fake::Forgotten` is not registered", 0), 0u);
  EXPECT_EQ(problems[1].rfind("src/gameplay/Fake.h:6: static member `Fake::counter` is initialised in its class", 0), 0u);
  // The definition outside the class is a finding of its own whose name is already qualified. It
  // is matched by file and line, unlike the declaration in the header.
  EXPECT_EQ(problems[2].rfind("src/gameplay/Fake.cpp:3: `Fake::Forgotten` is not registered", 0), 0u);
  EXPECT_EQ(problems[3].rfind("src/gameplay/Fake.cpp:5: `g_loads` is registered as `Fake::g_wrong`", 0), 0u);
  EXPECT_EQ(problems[4].rfind("src/gameplay/Fake.cpp:6: `g_counted` is not registered", 0), 0u);
  EXPECT_EQ(problems[5].rfind("src/gameplay/Fake.cpp:11: function-local static `calls`", 0), 0u);
}

TEST(GameStaticsRegistry, ResetsByFolderAndRefusesATakenName) {
  // The registry keeps the addresses: they must outlive the test.
  static int a = 1, b = 2;
  const size_t before = GameStatics::All().size();
  // The last argument is the value a reset restores, here 10 and not the 1 that `a` was
  // initialised with. The name must be free beforehand, or the count would not grow.
  GameStatic(&a, "test::a", 10);
  EXPECT_EQ(GameStatics::All().size(), before + 1);
  // Registered from this test's file, which is under tests/, not src/gameplay.
  a = 5;
  // The folder argument limits the reset to statics registered from that folder, so `a` keeps its
  // 5 until the reset without an argument.
  GameStatics::Reset("gameplay");
  EXPECT_EQ(a, 5);
  GameStatics::Reset();
  EXPECT_EQ(a, 10);
  EXPECT_EQ(GameStatics::Describe()["test::a"], 10);
  // A refused registration must leave the first entry in charge of the name: the count stays the
  // same and `b` keeps 2 where a reset would have made it 20.
  GameStatic(&b, "test::a", 20);
  EXPECT_EQ(GameStatics::All().size(), before + 1) << "a taken name is refused";
  ResetStatics();
  EXPECT_EQ(b, 2) << "the refused one is not reset";
}

TEST(GameStaticsRegistry, DescribesEachKindOfValue) {
  struct Thing {};
  Thing thing;
  EXPECT_EQ(DescribeStatic(7), 7);
  EXPECT_EQ(DescribeStatic(std::string("City01")), "City01");
  // Pointers and functions are described by whether they are set, as null or true, so the
  // description holds no address that would differ between runs.
  EXPECT_EQ(DescribeStatic(static_cast<Thing*>(nullptr)), nullptr);
  EXPECT_EQ(DescribeStatic(&thing), true);
  EXPECT_EQ(DescribeStatic(std::function<void()>()), nullptr);
  EXPECT_EQ(DescribeStatic(std::function<void()>([] {})), true);
  // A vector is described by its number of elements, not by its contents.
  EXPECT_EQ(DescribeStatic(std::vector<int>{1, 2, 3}), 3);
  enum class Mode { A = 4 };
  // An enum gives its underlying number unless a describer made by ByName turns it into text.
  EXPECT_EQ(DescribeStatic(Mode::A), 4);
  auto byName = ByName<Mode>([](Mode) { return std::string_view("A"); });
  EXPECT_EQ(byName(Mode::A), "A");
}

}  // namespace
