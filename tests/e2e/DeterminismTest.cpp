// The same script with the same seed plays the same game: every dump, down to where each object
// stands, is byte for byte the same. Another seed plays another game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ProgramRunner.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class Determinism : public ::testing::Test {
 protected:
  // Level 4's civilians walk at paces and with looks of their own random choosing, so where
  // they are when the mission ends depends on the seed.
  const fs::path script = fs::path(SNIPER_SOURCE_DIR) / "tests/e2e/level_04_complete.script";

  // Plays the script from a fresh data folder (always at the same path, since the log names it)
  // and returns the dump it ends with.
  std::string Play(int seed, const std::string& dumpName) {
    sniper.ClearData();
    sniper.seed = seed;
    const fs::path dump = sniper.folder() / dumpName;
    support::ProgramResult r = sniper.RunScript(ReadFile(script) + "\ndump " + dump.string() + "\n", {}, "play.script");
    EXPECT_EQ(r.exitCode, 0) << "seed " << seed << ":\n" << r.output;
    return ReadFile(dump);
  }

  support::ProgramRunner sniper;
};

TEST_F(Determinism, TheSameSeedGivesTheSameDumpAndAnotherSeedAnotherWorld) {
  const std::string first = Play(1, "first.json"), again = Play(1, "again.json"), other = Play(2, "other.json");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(other.empty());
  EXPECT_TRUE(first == again) << "two runs with seed 1 differ";

  const nlohmann::json a = nlohmann::json::parse(first), b = nlohmann::json::parse(other);
  EXPECT_GT(a["world"]["objects"].get<int>(), 0);
  EXPECT_NE(a["world"]["hash"], b["world"]["hash"]);
  // The difference is the people's own: the same mission outcome, with the civilians elsewhere.
  EXPECT_EQ(a["StaticVariables"]["mGameState"], b["StaticVariables"]["mGameState"]);
  ASSERT_EQ(a["people"]["persons"].size(), b["people"]["persons"].size());
  bool someoneElsewhere = false;
  for (size_t i = 0; i < a["people"]["persons"].size(); ++i)
    someoneElsewhere |= a["people"]["persons"][i]["position"] != b["people"]["persons"][i]["position"];
  EXPECT_TRUE(someoneElsewhere);
}

}  // namespace
