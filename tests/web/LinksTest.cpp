/*
 * Checks which links may be opened, how an accepted link is handed to an outside program, and what
 * is logged and dumped about each attempt. A link first has to pass Links::Check(); Links::Open()
 * then runs the program set with SetOpener(), with the link as its last argument. The fixture
 * supplies an engine and a small script that records its arguments, so no browser is started.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "web/Links.h"
#include "web/WebCommands.h"

namespace {

using eng::Log;
using eng::LogLevel;
using eng::web::Links;
namespace fs = std::filesystem;

TEST(Links, OnlyWebAndStoreLinksPass) {
  struct Case {
    // A std::string and not a char pointer, so that a link can hold a zero byte. That row gives
    // its length as 22: the 20 characters of the address, the zero and the x. The longest row has
    // 20 + 8192 bytes, more than the limit.
    std::string url;
    const char* reason;  // null: allowed
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.example.sniper", nullptr},
      {"http://example.com/privacy.html", nullptr},
      {"HTTPS://EXAMPLE.COM/", nullptr},
      {"market://details?id=com.example.sniper", nullptr},
      {"https://example.com/?q=$(reboot)&a=;b|c`d`", nullptr},
      {"", "empty link"},
      {"javascript:alert(1)", "not an http, https or store link"},
      {"file:///etc/passwd", "not an http, https or store link"},
      {"ftp://example.com/", "not an http, https or store link"},
      {"-dangerous", "not an http, https or store link"},
      {"example.com", "not an http, https or store link"},
      {"https:example.com", "no // after https:"},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"market://", "no store page named"},
      {"https://example.com/a b", "has a space or a control character"},
      {"https://example.com/\nsecond line", "has a space or a control character"},
      {std::string("https://example.com/\0x", 22), "has a space or a control character"},
      {"https://example.com/" + std::string(Links::kMaxLinkBytes, 'a'), "longer than 8192 bytes"},
  };
  for (const Case& c : cases) {
    std::string reason;
    // The result and the reason are checked together: a refused link must also give the exact text
    // of its row.
    EXPECT_EQ(Links::Check(c.url, &reason), c.reason == nullptr) << c.url;
    if (c.reason) {
      EXPECT_EQ(reason, c.reason) << c.url;
    }
  }
}

class LinksOpen : public ::testing::Test {
 protected:
  LinksOpen() {
    // A random number in the folder's name keeps cases that run side by side out of each other's
    // files.
    std::random_device rd;
    dir = fs::temp_directory_path() / ("links_test_" + std::to_string(rd()));
    fs::create_directories(dir);
    // A stand-in opener: writes each argument it gets on a line of its own.
    script = dir / "opener.sh";
    // The record is written under a temporary name and then renamed, so once the file exists under
    // its final name it is complete. Recorded() relies on this, as it waits for nothing but the
    // file's existence.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  ~LinksOpen() override {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The opener's record, once it has written it (a bounded wait for the child process).
  std::string Recorded(const fs::path& file) {
    // If the time runs out, the stream below fails to open and the result is an empty string, so
    // the comparison in the test fails instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  eng::Engine engine;
  fs::path dir, script;
};

TEST_F(LinksOpen, TheLinkIsOneArgumentOfTheOpenerAndNoShellReadsIt) {
  const fs::path out = dir / "argv.txt";
  Links::SetOpener({script.string(), out.string()});
  // A shell would run the touch command in here and create the file; ${IFS} stands in for the
  // space, which Check() would refuse.
  const std::string url = "https://example.com/?q=$(touch${IFS}" + (dir / "pwned").string() + ")&x=;y|z`reboot`";
  EXPECT_TRUE(Links::Open(url));
  EXPECT_EQ(Recorded(out), out.string() + "\n" + url + "\n");
  // Looked at after the record has arrived, when the opener has certainly run.
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(LinksOpen, RefusalsAreLoggedAndDumped) {
  eng::web::RegisterWebCommands();
  Log::Capture log;
  // A path to a file that does not exist fails when it is run; the bare name further down fails
  // earlier, in the search of PATH.
  Links::SetOpener({(dir / "missing-opener").string()});
  EXPECT_FALSE(Links::Open("javascript:alert(1)"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "link refused: javascript:alert(1): not an http, https or store link"));
  EXPECT_FALSE(Links::Open("https://example.com/"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "link refused: https://example.com/: cannot run "));
  Links::SetOpener({"no-such-opener-on-path"});
  EXPECT_FALSE(Links::Open("https://example.com/terms"));
  EXPECT_TRUE(log.Contains("no no-such-opener-on-path on PATH to open it with"));
  // An empty opener means that links are noted and not opened, and Open() still returns true.
  Links::SetOpener({});
  EXPECT_TRUE(Links::Open("market://details?id=com.example"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "link recorded, not opened"));
  auto links = eng::StateDump::Build()["web"]["links"];
  // One entry for each of the four calls to Open(), oldest first, whatever became of them.
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0]["outcome"], "refused");
  EXPECT_EQ(links[1]["outcome"], "failed");
  EXPECT_EQ(links[3], (nlohmann::json{{"url", "market://details?id=com.example"}, {"outcome", "recorded"}, {"reason", ""}}));
}

TEST(LinksDefaults, TheOpenerIsXdgOpenUntilTheProgramSaysOtherwise) {
  eng::Engine engine;
  EXPECT_EQ(Links::opener(), std::vector<std::string>{"xdg-open"});
}

}  // namespace
