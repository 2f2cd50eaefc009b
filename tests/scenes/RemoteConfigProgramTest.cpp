// The remote configuration through the real program: a copy of the bundled host served over
// loopback HTTP with changed values, and a host that is down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProgramRunner.h"
#include "web/TestServer.h"

namespace {

// Checks that served configuration values reach the game, and that the built-in ones stay when the
// host cannot be reached. For the first, the bundled remote folder is copied into a loopback
// server, its common XML is read, edited in memory and written over the copy, and the program is
// pointed at that server. For the second, the program gets a port where nothing listens.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Changes the first occurrence only, in place. Text that is not found is a test failure, so a
// reworded bundled file cannot quietly leave the old values in the test.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

class RemoteConfig : public ::testing::Test {
 protected:
  // Cleared before any run, because these tests need the program to make its requests.
  RemoteConfig() { sniper.offline = false; }
  support::ProgramRunner sniper;
};

TEST_F(RemoteConfig, ChangedValuesOfTheServedHostReachTheGame) {
  webtest::TestServer host;
  const std::filesystem::path remote = std::filesystem::path(SNIPER_DATA_DIR) / "remote";
  // Copying a directory onto an existing one copies its contents, so ads2018 lands directly in the
  // server's folder. The edited file has to be written after this, since copy refuses to overwrite
  // by default.
  std::filesystem::copy(remote, host.folder(), std::filesystem::copy_options::recursive);
  std::string common = ReadText(remote / "ads2018" / "allcomman.xml");
  // Neither the built-in values (90, 60, 0) nor the bundled ones (60, 45, 500).
  Replace(common, "Addelay=\"60\" AdStartdelay=\"45\"", "Addelay=\"75\" AdStartdelay=\"20\"");
  Replace(common, "RateCoins=\"500\"", "RateCoins=\"750\"");
  host.WriteFile("ads2018/allcomman.xml", common);

  // LastAdShownTime is the new delay negated, -75. ShareCoins was not edited and shows that the
  // rest of the file is read too.
  support::ProgramResult r = sniper.RunScript(
      "pref string IsGotWelcomeGift true\n"
      "until XMLLoadHandler.IsXmlDataLoaded == true max 10\n"
      "expect XMLLoadHandler.commonStatus == read\n"
      "expect AdManager.AdDelay == 75\n"
      "expect AdManager.AdStartdelay == 20\n"
      "expect AdManager.LastAdShownTime == -75\n"
      "expect AdManager.RateCoins == 750\n"
      "expect AdManager.ShareCoins == 300\n"
      // The served feed's first menu-ad picture opens the menu well before the 8 s rule would.
      "until XMLLoadHandler.menuAdPictures.0 == true max 10\n"
      "wait 3.2\n"
      "until scene.name == MenuScene max 4\n",
      {"--config-host", host.Url("/files/")});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_GT(host.requests(), 2);
}

TEST_F(RemoteConfig, AHostThatIsDownLeavesTheBuiltInValuesAndTheMenuOpensByTheFullWait) {
  const std::string host = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/";
  // The menu must open between 10.9 s and 11.1 s. The request's failure is awaited only
  // afterwards, so the opening does not depend on when it is reported.
  support::ProgramResult r = sniper.RunScript(
      "pref string IsGotWelcomeGift true\n"
      "wait 10.9\n"
      "expect scene.name == StartUp\n"
      "wait 0.2\n"
      "expect scene.name == MenuScene\n"
      "until XMLLoadHandler.commonStatus == \"request failed\" max 10\n"
      "expect XMLLoadHandler.feedStatus == \"request failed\"\n"
      "expect XMLLoadHandler.IsXmlDataLoaded == false\n"
      "expect AdManager.AdDelay == 90\n"
      "expect AdManager.AdStartdelay == 60\n"
      "expect AdManager.RateCoins == 0\n"
      "wait 2\n"
      "expect MenuHandler.pages.menu == true\n",
      {"--config-host", host});
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
