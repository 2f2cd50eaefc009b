// The networks' settings file: what it sets, and what it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Log.h"
#include "sdk/ads/AdNetworkSettings.h"

using eng::Log;
using eng::sdk::AdFormat;
using eng::sdk::AdNetworkSettings;
using eng::sdk::AdSettingsRead;
using eng::sdk::LoadAdNetworkSettings;
using eng::sdk::ParseAdNetworkSettings;

namespace {

// Checks how the networks' settings are put together: text is parsed over a set of defaults, and a
// value that cannot be used is left out with a line in `ignored`, while the values around it still
// count. The first tests hand text straight to the parser. The fixture's tests go through the
// loader, which lays a user file over the bundled one and logs what it did. The last test holds
// the real bundled file to the same rules.
TEST(AdSettings, EveryFieldIsReadAndTheRestKeepTheirDefaults) {
  AdSettingsRead d = ParseAdNetworkSettings(
      R"({"AdMob": {"fillRate": 0.25, "loadSeconds": 2, "loadError": "Network Error", "videoSeconds": 12.5,
                    "videoClosableEarly": false, "supported": false, "showError": "busy", "validated": false,
                    "seed": 7, "placements": {"a": "page", "b": "video"}},
          "EngineAds": {"fillRate": 0}})",
      {}, "test");
  EXPECT_TRUE(d.ignored.empty());
  const AdNetworkSettings& a = d.Of("AdMob");
  EXPECT_DOUBLE_EQ(a.fillRate, 0.25);
  EXPECT_DOUBLE_EQ(a.loadSeconds, 2);
  EXPECT_EQ(a.loadError, "Network Error");
  EXPECT_DOUBLE_EQ(a.videoSeconds, 12.5);
  EXPECT_FALSE(a.videoClosableEarly);
  EXPECT_FALSE(a.supported);
  EXPECT_EQ(a.showError, "busy");
  EXPECT_FALSE(a.validated);
  EXPECT_EQ(a.seed, 7u);
  EXPECT_EQ(a.placements.at("b"), AdFormat::Video);
  const AdNetworkSettings& e = d.Of("EngineAds");
  // A rate of 0 is a setting in its own right and must not be taken for a missing one.
  EXPECT_DOUBLE_EQ(e.fillRate, 0);
  // Compared with a default-made object, so this line still holds if the built-in latency is
  // changed.
  EXPECT_DOUBLE_EQ(e.loadSeconds, AdNetworkSettings{}.loadSeconds);
  // A network the file does not name has the built-in values.
  EXPECT_DOUBLE_EQ(d.Of("Other").videoSeconds, 5);
  EXPECT_TRUE(d.Of("Other").videoClosableEarly);
}

TEST(AdSettings, AnImpossibleValueIsIgnoredAloneAndNamed) {
  struct Case {
    const char* field;  // "key": value, as in the file
    const char* said;   // in the line that names it
  };
  // The ranges differ by field: a load may take 0 s but a video must be longer than 0, and a load
  // time also has an upper bound, which 1e9 passes. Types are strict, so "0.5" in quotes is no
  // number. Messages repeat the value as JSON writes it, hence 1000000000.0.
  const Case cases[] = {
      {R"("fillRate": 7)", "\"AdMob\".fillRate 7 is not a share from 0 to 1; 1 is used"},
      {R"("fillRate": -0.1)", "fillRate -0.1 is not a share"},
      {R"("fillRate": "0.5")", "fillRate \"0.5\" is not a share"},
      {R"("loadSeconds": -1)", "loadSeconds -1 is not a time in seconds from 0"},
      {R"("loadSeconds": 1e9)", "loadSeconds 1000000000.0 is not a time"},
      {R"("videoSeconds": 0)", "videoSeconds 0 is not a time in seconds from above 0"},
      {R"("loadError": 5)", "loadError 5 is not a text"},
      {R"("videoClosableEarly": "yes")", "videoClosableEarly \"yes\" is not true or false"},
      {R"("seed": -3)", "seed -3 is not a whole number"},
      {R"("seed": 1.5)", "seed 1.5 is not a whole number"},
      {R"("placements": {"x": "banner"})", "placements {\"x\":\"banner\"} names a placement"},
      {R"("speed": 3)", "\"AdMob\".speed is no setting; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    AdSettingsRead d =
        ParseAdNetworkSettings(std::string(R"({"AdMob": {)") + c.field + R"(, "showError": "kept"}})", {}, "f.json");
    // Exactly one line: the good showError that follows the bad field must not add another.
    ASSERT_EQ(d.ignored.size(), 1u);
    EXPECT_NE(d.ignored[0].find(c.said), std::string::npos) << d.ignored[0];
    // The line starts with the name given to the parser, which tells the reader which file to
    // mend.
    EXPECT_EQ(d.ignored[0].rfind("f.json: ", 0), 0u);
    // The rest of the network's settings are read; the bad one keeps its default.
    const AdNetworkSettings& a = d.Of("AdMob");
    EXPECT_EQ(a.showError, "kept");
    EXPECT_DOUBLE_EQ(a.fillRate, 1);
    EXPECT_DOUBLE_EQ(a.loadSeconds, 0.5);
    EXPECT_DOUBLE_EQ(a.videoSeconds, 5);
    EXPECT_TRUE(a.videoClosableEarly);
    EXPECT_EQ(a.seed, 1u);
    EXPECT_TRUE(a.placements.empty());
  }
}

TEST(AdSettings, TextThatIsNotAnObjectOfNetworksKeepsTheDefaults) {
  // 0.5 differs from the built-in rate of 1, so losing these defaults would show.
  AdSettingsRead defaults = ParseAdNetworkSettings(R"({"AdMob": {"fillRate": 0.5}})", {}, "bundled");
  // The last text is an object, but its network is a number; it is refused in the same way as the
  // others.
  for (const char* text : {"", "{", "[1, 2]", "null", "\"AdMob\"", "{\"AdMob\": 3}"}) {
    SCOPED_TRACE(text);
    AdSettingsRead d = ParseAdNetworkSettings(text, defaults, "user.json");
    ASSERT_EQ(d.ignored.size(), 1u);
    EXPECT_NE(d.ignored[0].find("user.json"), std::string::npos) << d.ignored[0];
    EXPECT_DOUBLE_EQ(d.Of("AdMob").fillRate, 0.5);
  }
}

class AdSettingsFiles : public ::testing::Test {
 protected:
  AdSettingsFiles() {
    // The test's name is part of the directory's, so the tests of this fixture do not write over
    // each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("ad_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that broke off before its destructor may have left.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Both values differ from the built-in 1 and 5, so a test can tell whether a value came from
    // this file or from the code.
    Write("bundled.json", R"({"AdMob": {"fillRate": 0.5, "videoSeconds": 8}})");
    Log::SetQuiet(true);
  }
  ~AdSettingsFiles() override {
    Log::SetQuiet(false);
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // load reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
};

TEST_F(AdSettingsFiles, TheUserFileGoesOverTheBundledDefaults) {
  Write("user.json", R"({"AdMob": {"fillRate": 0.1}})");
  Log::Capture log;
  AdSettingsRead d = LoadAdNetworkSettings(Path("user.json"), Path("bundled.json"));
  EXPECT_DOUBLE_EQ(d.Of("AdMob").fillRate, 0.1);
  // The user file names AdMob without this field, so the merge goes field by field; replacing the
  // whole network would give the built-in 5.
  EXPECT_DOUBLE_EQ(d.Of("AdMob").videoSeconds, 8);
  // In the order they are applied, the one that wins last.
  EXPECT_EQ(d.sources, (std::vector<std::string>{Path("bundled.json"), Path("user.json")}));
  EXPECT_TRUE(log.Contains("ad networks: settings read from " + Path("user.json")));
}

TEST_F(AdSettingsFiles, AMissingMalformedOrImpossibleUserFileLeavesTheDefaultsAndSaysWhat) {
  struct Case {
    const char* text;  // null: no file
    const char* logged;
    // A missing user file is ordinary and logged as information; a bad one is a warning.
    eng::LogLevel level;
  };
  const Case cases[] = {
      {nullptr, "ad networks: no ", eng::LogLevel::Info},
      {"{\"AdMob\": {\"fillRate\": ", "is not a JSON object of networks", eng::LogLevel::Warning},
      {R"({"AdMob": {"fillRate": 7, "loadSeconds": -2}})", "fillRate 7 is not a share", eng::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Takes away the previous case's file, so the case without text really has none. Removing a
    // file that is not there is no error.
    std::filesystem::remove(dir / "user.json");
    if (c.text) Write("user.json", c.text);
    Log::Capture log;
    AdSettingsRead d = LoadAdNetworkSettings(Path("user.json"), Path("bundled.json"));
    EXPECT_DOUBLE_EQ(d.Of("AdMob").fillRate, 0.5);
    // The bundled file does not set this, so 0.5 is the built-in value here.
    EXPECT_DOUBLE_EQ(d.Of("AdMob").loadSeconds, 0.5);
    EXPECT_DOUBLE_EQ(d.Of("AdMob").videoSeconds, 8);
    EXPECT_TRUE(log.Contains(c.level, c.logged));
  }
  // Both values of the last file are named.
  Log::Capture log;
  // Reads the file the last case left behind, so that case has to stay last and keep its two bad
  // values.
  AdSettingsRead d = LoadAdNetworkSettings(Path("user.json"), Path("bundled.json"));
  EXPECT_EQ(d.ignored.size(), 2u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "loadSeconds -2 is not a time"));
}

TEST_F(AdSettingsFiles, WithoutAnyFileTheBuiltInValuesApply) {
  AdSettingsRead d = LoadAdNetworkSettings(Path("none.json"), Path("nothing.json"));
  // With neither file present the list of sources stays empty, and the load still gives a usable
  // result.
  EXPECT_TRUE(d.sources.empty());
  EXPECT_DOUBLE_EQ(d.Of("AdMob").fillRate, 1);
  // A directory where the file belongs is named and passed over.
  std::filesystem::create_directories(dir / "dir.json");
  d = LoadAdNetworkSettings(Path("dir.json"), Path("bundled.json"));
  ASSERT_EQ(d.ignored.size(), 1u);
  EXPECT_NE(d.ignored[0].find("is not a file"), std::string::npos);
  EXPECT_DOUBLE_EQ(d.Of("AdMob").fillRate, 0.5);
}

TEST(AdSettingsBundled, TheBundledFileReadsWhole) {
  AdSettingsRead d = LoadAdNetworkSettings("", std::string(SNIPER_DATA_DIR) + "/ad_networks.json");
  // The message indexes the list only when the check fails, and then there is a first entry.
  EXPECT_TRUE(d.ignored.empty()) << d.ignored[0];
  ASSERT_EQ(d.sources.size(), 1u);
  // Looks in the map itself, because Of answers with built-in values for a name the file lacks and
  // would hide a missing network.
  for (const char* network : {"AdMob", "EngineAds", "Audience Network"}) EXPECT_EQ(d.networks.count(network), 1u);
  // Audience Network's videos play to their end before they can close.
  EXPECT_FALSE(d.Of("Audience Network").videoClosableEarly);
  EXPECT_EQ(d.Of("EngineAds").placements.at("rewarded"), AdFormat::Video);
}

}  // namespace
