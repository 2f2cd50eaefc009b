/*
 * Runs scripts through ScriptDriver inside the test process, against a real Engine and an
 * in-memory preference store. A test feeds script text as a stream; the loop calls BeforeFrame,
 * which carries out lines until one needs time to pass, and then steps the engine by a frame. What
 * comes out is a status, a message naming the line, and a frame count. Other tests call the
 * helpers directly: word splitting, field lookup and comparison, and the hash of the scene's
 * objects. The store must be open before a script runs, and commands can be registered only once
 * an engine exists.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/ScriptDriver.h"
#include "core/Engine.h"
#include "core/JsonText.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "web/WebCommands.h"

using namespace eng;

namespace {

using namespace std::string_literals;

// A stream that never ends, like a pipe that is never closed: `pattern` over and over.
class EndlessBuf : public std::streambuf {
 public:
  // The pattern must not be empty: underflow promises at least one character each time it is
  // called.
  explicit EndlessBuf(std::string pattern) : pattern_(std::move(pattern)) {}
  // Grows by one per refill, so it shows how far the reader has gone into a stream that has no
  // end.
  size_t served = 0;  // patterns handed out

 protected:
  // The stream calls this when its buffer is used up. Pointing the get area at a whole new copy of
  // the pattern makes the next read start over, and end of file is never returned. to_int_type
  // keeps a byte such as 0xFF from being taken for the end-of-file value.
  int_type underflow() override {
    ++served;
    buf_ = pattern_;
    setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  std::string pattern_, buf_;
};

// Builds JSON arrays inside one another around a single 1, so Nested(2) is [[1]].
std::string Nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

TEST(ScriptWords, QuotesEscapesCommentsAndTheEmptyWord) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // The quoted empty word has to survive as a word of its own, because "" is a real preference key
  // in these tests. A comment yields no words, and that still counts as success.
  for (const Case& c : {Case{"wait 1", {"wait", "1"}}, Case{"  pref string \"\" true ", {"pref", "string", "", "true"}},
                        Case{"expect a.b == \"two words\"", {"expect", "a.b", "==", "two words"}},
                        Case{"# only a comment", {}}, Case{"key F # trailing", {"key", "F"}},
                        Case{"say \"a \\\"q\\\"\"", {"say", "a \"q\""}}}) {
    std::vector<std::string> w;
    std::string err;
    ASSERT_TRUE(SplitScriptWords(c.line, w, err)) << c.line;
    EXPECT_EQ(w, c.words) << c.line;
  }
  std::vector<std::string> w;
  std::string err;
  // An open quote is an error of the line, not a word that runs to its end.
  EXPECT_FALSE(SplitScriptWords("pref string \"open", w, err));
  EXPECT_EQ(err, "unterminated quote");
}

TEST(ExpectFields, LookupAndCompare) {
  // nlohmann reads a braced list as an object when each element is a pair that starts with a
  // string. The two names under visible are plain strings, so that list becomes an array.
  nlohmann::json d = {{"StaticVariables", {{"iTotalCoins", 250}, {"mGameState", "GamePlay"}}},
                      {"prefs", {{"", "true"}, {"AS_GunUnlocked", "100010000000000000000000000000"}}},
                      {"ui", {{"visible", {"HUD/Fire", "HUD/Zoom"}}}}};
  ASSERT_NE(LookupField(d, "StaticVariables.iTotalCoins"), nullptr);
  EXPECT_EQ(LookupField(d, "StaticVariables.missing"), nullptr);
  // The slash form reaches keys that the dotted form has trouble with: "/prefs/" splits into prefs
  // and an empty last part, which is the key "".
  ASSERT_NE(LookupField(d, "/prefs/"), nullptr);
  EXPECT_EQ(*LookupField(d, "/prefs/"), "true");
  // A number in a path picks an element of a list, counted from 0.
  EXPECT_EQ(*LookupField(d, "ui.visible.1"), "HUD/Zoom");
  struct Case {
    const char* field;
    const char* op;
    const char* value;
    bool result;
  };
  // A string field matches the bare word and the quoted one alike. The long row of digits has to
  // be compared as text: read as a double it would be rounded, and different values could pass for
  // equal. On a list, contains looks for a whole element; on a string, for a part of it.
  for (const Case& c : {Case{"StaticVariables.iTotalCoins", "==", "250", true},
                        Case{"StaticVariables.iTotalCoins", ">=", "250", true},
                        Case{"StaticVariables.iTotalCoins", "<", "250", false},
                        Case{"StaticVariables.iTotalCoins", "!=", "251", true},
                        Case{"StaticVariables.mGameState", "==", "GamePlay", true},
                        Case{"StaticVariables.mGameState", "==", "\"GamePlay\"", true},
                        Case{"StaticVariables.mGameState", "contains", "Play", true},
                        Case{"ui.visible", "contains", "HUD/Fire", true},
                        Case{"ui.visible", "contains", "HUD/Pause", false},
                        Case{"prefs.AS_GunUnlocked", "==", "100010000000000000000000000000", true}}) {
    std::string err;
    EXPECT_EQ(CompareField(*LookupField(d, c.field), c.op, c.value, err), c.result)
        << c.field << " " << c.op << " " << c.value << " " << err;
  }
}

// Runs scripts against a store that lives in memory from SetUp to TearDown. Within one test the
// store and the dumps outlive each Run, while the engine does not, so clock.frame starts again at
// 0 every time.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override { Preferences::OpenInMemory(); }
  void TearDown() override { Preferences::Close(); }
  // The stream lives only for this call, which is enough because the driver reading it is gone by
  // then too.
  ScriptDriver::Status Run(const std::string& script, std::string* message = nullptr, long* frames = nullptr) {
    std::istringstream in(script);
    return RunStream(in, message, frames);
  }
  // Runs at most maxFrames; dumps are kept in `dumps` instead of written.
  ScriptDriver::Status RunStream(std::istream& in, std::string* message = nullptr, long* frames = nullptr,
                                 long maxFrames = 100000, double dt = 1.0 / 60) {
    // A new engine per run; it has to exist before commands is called, and the commands before the
    // driver reads its first line.
    Engine engine;
    if (commands) commands();  // into this engine's vocabulary
    ScriptDriver d(in, "t");
    // Returning true tells the driver that the dump was written, so a test leaves no file behind.
    d.SetDumpWriter([this](const std::string& file, const std::string& text) {
      dumps.push_back(text);
      return true;
    });
    // A return value of Running means the loop gave up at maxFrames with the script still going;
    // the endless-script tests count on that.
    while (d.status() == ScriptDriver::Status::Running && !engine.quitRequested() && engine.frameCount() < maxFrames) {
      d.BeforeFrame(engine, dt);
      // BeforeFrame may have finished the script or failed on a line. Stepping anyway would add a
      // frame that no line asked for and throw off the exact frame counts.
      if (d.status() != ScriptDriver::Status::Running) break;
      // The engine always steps by 1/60 s here; dt goes to the driver alone, so a test can hand it
      // an odd frame time without upsetting the engine.
      engine.Step(1.0 / 60);
    }
    if (message) *message = d.message();
    if (frames) *frames = engine.frameCount();
    return d.status();
  }
  std::vector<std::string> dumps;
  // Called anew for each Run, since each has its own engine. Anything it captures by reference
  // must outlive the last Run of the test.
  std::function<void()> commands;
};

TEST_F(Driver, WaitAndFramesAdvanceExactly) {
  long frames = 0;
  // Half a second at 1/60 s is 30 frames, plus 3 makes 33. The expect reads the clock after the
  // last of them, without using up a frame.
  EXPECT_EQ(Run("wait 0.5\nframes 3\nexpect clock.frame == 33\n", nullptr, &frames), ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 33);
}

TEST_F(Driver, WaitCountsTheFramesOwnTimesWhenTheyVary) {
  // A window's frames: one long one (a screenshot, a stall), then short ones.
  Engine engine;
  std::istringstream in("wait 1\nexpect clock.realTime >= 1\n");
  ScriptDriver d(in, "t");
  // The last entry repeats for as long as the script runs, through the min below.
  const double dts[] = {0.05, 1.0 / 3, 0.1};
  int i = 0;
  while (d.status() == ScriptDriver::Status::Running) {
    const double dt = dts[std::min(i++, 2)];
    d.BeforeFrame(engine, dt);
    if (d.status() != ScriptDriver::Status::Running) break;
    engine.Step(dt);
  }
  EXPECT_EQ(d.status(), ScriptDriver::Status::Finished) << d.message();
  // 0.05 + 1/3 + 7 x 0.1 is the first sum past the second; a frame count taken from the first
  // frame's time would have run 20 frames (2.18 s).
  EXPECT_NEAR(engine.realTime(), 0.05 + 1.0 / 3 + 0.7, 1e-9);
}

TEST_F(Driver, PrefWritesAreSeenByExpectAndTheStore) {
  // The expects run in the same frame as the writes, so a write must be visible at once. The value
  // false is stored as the text "false" and is compared with the word in the script.
  EXPECT_EQ(Run("pref int AS_TotalCoins 75\npref float F 0.5\npref string \"\" false\n"
                "expect prefs.AS_TotalCoins == 75\nexpect prefs.F == 0.5\nexpect /prefs/ == false\n"),
            ScriptDriver::Status::Finished);
  EXPECT_EQ(Preferences::GetInt("AS_TotalCoins"), 75);
  EXPECT_EQ(Preferences::GetString(""), "false");
}

TEST_F(Driver, QuitStopsTheRestOfTheScript) {
  // The second line can't hold, so the run would end as Failed if quit let the script go on.
  EXPECT_EQ(Run("quit\nexpect clock.frame == 999\n"), ScriptDriver::Status::Finished);
}

TEST_F(Driver, ErrorsNameTheLineAndTheProblem) {
  struct Case {
    std::string script;
    ScriptDriver::Status status;
    std::string message;
  };
  // BadScript is for a line that can't be understood, Failed for a sound line whose condition
  // doesn't hold. Blank lines count too, so the third line is reported as t:3. A missing field is
  // a failure and not a bad line, since which fields exist depends on the state of the game.
  for (const Case& c : {
           Case{"wait 1\nfly away\n", ScriptDriver::Status::BadScript, "t:2: unknown command 'fly'"},
           Case{"wait soon\n", ScriptDriver::Status::BadScript, "t:1: wait: 'soon' is not a number"},
           Case{"frames -1\n", ScriptDriver::Status::BadScript,
                "t:1: frames: '-1' is out of range (0 to 9223372036854775807)"},
           Case{"expect a ~ 1\n", ScriptDriver::Status::BadScript,
                "t:1: expect: unknown operator '~' (use == != < <= > >= contains)"},
           Case{"pref bool K 1\n", ScriptDriver::Status::BadScript,
                "t:1: pref: type must be int, float or string, not 'bool'"},
           Case{"pref int K 9999999999\n", ScriptDriver::Status::BadScript,
                "t:1: pref int: '9999999999' is out of range (-2147483648 to 2147483647)"},
           Case{"pref string K \"x\n", ScriptDriver::Status::BadScript, "t:1: unterminated quote"},
           Case{"\n\nexpect nothing.here == 1\n", ScriptDriver::Status::Failed,
                "t:3: expect: no field 'nothing.here' in the dump"},
           Case{"expect clock.frame == 5\n", ScriptDriver::Status::Failed,
                "t:1: expect clock.frame == 5 failed: actual 0"},
       }) {
    std::string message;
    EXPECT_EQ(Run(c.script, &message), c.status) << c.script;
    EXPECT_EQ(message, c.message) << c.script;
  }
}

TEST_F(Driver, UntilRunsFramesUntilTheFieldHoldsOrItsLimitPasses) {
  long frames = 0;
  // The condition is tested before each frame, so it is met when the counter reaches 10 and the
  // expect that follows still sees 10.
  EXPECT_EQ(Run("until clock.frame >= 10\nexpect clock.frame == 10\n", nullptr, &frames),
            ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(Run("until clock.frame == 0 max 0\nframes 1\n", nullptr, &frames), ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 1) << "a condition that holds already costs no frame";
  struct Case {
    std::string script;
    ScriptDriver::Status status;
    std::string message;
  };
  // With max 0.1 at 1/60 s a frame the limit passes after 6 frames, hence "actual 6". A missing
  // field or an unsuitable type counts as not yet true, and its reason is added once time runs
  // out. An unknown operator or a bad max fails at once as BadScript.
  for (const Case& c : {
           Case{"until clock.frame < 0 max 0.1\nexpect clock.frame == 999\n", ScriptDriver::Status::Failed,
                "t:1: until clock.frame < 0 still false after 0.1 s: actual 6"},
           Case{"until web.nothing == 1 max 0\n", ScriptDriver::Status::Failed,
                "t:1: until web.nothing == 1 still false after 0 s: no field 'web.nothing' in the dump"},
           Case{"until clock.scale contains 1 max 0\n", ScriptDriver::Status::Failed,
                "t:1: until clock.scale contains 1 still false after 0 s: actual 1.0 (contains needs a string, "
                "list or object)"},
           Case{"until a ~ 1\n", ScriptDriver::Status::BadScript,
                "t:1: until: unknown operator '~' (use == != < <= > >= contains)"},
           Case{"until a == 1 max soon\n", ScriptDriver::Status::BadScript, "t:1: until: max 'soon' is not a number"},
           Case{"until a == 1 max -1\n", ScriptDriver::Status::BadScript,
                "t:1: until: max '-1' is out of range (0 to 1000000000)"},
           Case{"until a == 1 within 3\n", ScriptDriver::Status::BadScript,
                "t:1: until: expected FIELD OP VALUE [max SECONDS]"},
           Case{"until a ==\n", ScriptDriver::Status::BadScript, "t:1: until: expected FIELD OP VALUE [max SECONDS]"},
       }) {
    std::string message;
    EXPECT_EQ(Run(c.script, &message), c.status) << c.script;
    EXPECT_EQ(message, c.message) << c.script;
  }
}

TEST_F(Driver, UntilWaitsForADownloadThatFinishesInRealTime) {
  const std::string file = std::string(SNIPER_BINARY_DIR) + "/until_download_test.xml";
  std::ofstream(file) << "<GameData/>";
  commands = [] { web::RegisterWebCommands(); };
  std::string message;
  // Expecting web.running to be 1 first shows that fetch returns before the download is done, so
  // that until has something to wait for. The 11 bytes are the length of <GameData/>.
  EXPECT_EQ(Run("fetch text file://" + file + "\nexpect web.running == 1\nuntil web.running == 0 max 10\n" +
                    "expect web.requests.0.state == ok\nexpect web.requests.0.bytes == 11\n",
                &message),
            ScriptDriver::Status::Finished)
      << message;
  std::remove(file.c_str());
}

TEST_F(Driver, ModuleCommandsCanTakeFrames) {
  int calls = 0;
  commands = [&calls] {
    ScriptCommands::Register("hold3", "hold3", [&calls](const std::vector<std::string>&) {
      // The counter is shared because std::function may be copied: with a plain captured int, each
      // copy would count down on its own.
      auto left = std::make_shared<int>(3);
      CommandResult r;
      r.untilDone = [left, &calls] {
        ++calls;
        // Tests first and then subtracts: with 3, 2 and 1 left it answers false, and the fourth
        // call finds 0 and answers true. Three false answers cost three frames.
        return (*left)-- <= 0;
      };
      return r;
    });
    // Fails on the spot; the driver puts the stream's name and the line number in front of the
    // message.
    ScriptCommands::Register("nope", "nope", [](const std::vector<std::string>&) {
      return CommandResult::Fail("nope: control 'X' is missing");
    });
  };
  long frames = 0;
  EXPECT_EQ(Run("hold3\n", nullptr, &frames), ScriptDriver::Status::Finished);
  EXPECT_EQ(frames, 3);
  std::string message;
  EXPECT_EQ(Run("frames 1\nnope\n", &message), ScriptDriver::Status::Failed);
  EXPECT_EQ(message, "t:2: nope: control 'X' is missing");
}

TEST_F(Driver, NumbersThatCannotBeConvertedFailTheirLine) {
  struct Case {
    std::string line;
    std::string message;
  };
  // 1e39 is over the float limit of about 3.4e38, and 1e-50 would turn into 0 as a float. 1e-310
  // and 4.9e-324 exist as doubles, but below the normal range, where digits are lost. The s suffix
  // keeps the NUL bytes in the lines, and the messages show them as \x00.
  for (const Case& c : {
           Case{"pref float K 1e39", "t:1: pref float: '1e39' is out of range (-3.40282e+38 to 3.40282e+38)"},
           Case{"pref float K 1e-50", "t:1: pref float: '1e-50' is too close to 0 to hold"},
           Case{"pref float K 0x1p200", "t:1: pref float: '0x1p200' is not a number"},
           Case{"pref float K nan", "t:1: pref float: 'nan' is not a number"},
           Case{"pref int K 1\0"s, "t:1: pref int: '1\\x00' is not a whole number"},
           Case{"wait 1e-310", "t:1: wait: '1e-310' is too close to 0 to hold"},
           Case{"wait 4.9e-324", "t:1: wait: '4.9e-324' is too close to 0 to hold"},
           Case{"wait \0"s, "t:1: wait: '\\x00' is not a number"},
           Case{"wait 1\0junk"s, "t:1: wait: '1\\x00junk' is not a number"},
           Case{"wait 1e20", "t:1: wait: '1e20' is out of range (0 to 1000000000)"},
           Case{"frames 1e3", "t:1: frames: '1e3' is not a whole number"},
           Case{"frames 99999999999999999999", "t:1: frames: '99999999999999999999' is out of range (0 to 9223372036854775807)"},
       }) {
    std::string message;
    // Starts at -1 so that the 0 checked below must have been written by Run.
    long frames = -1;
    EXPECT_EQ(Run(c.line + "\n", &message, &frames), ScriptDriver::Status::BadScript) << c.line;
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(frames, 0) << c.line;
    // A refused pref line must leave the store alone; a clamped or zeroed value would show up here
    // as a key.
    EXPECT_FALSE(Preferences::HasKey("K")) << c.line;
  }
}

TEST_F(Driver, TheLongestWaitAtAnyFrameStepStaysAWait) {
  // A window's real frame step can be tiny or 0; the frame count must not overflow.
  for (double dt : {1.0 / 60, 1e-300, 0.0}) {
    std::istringstream in("wait 1000000000\n");
    long frames = 0;
    EXPECT_EQ(RunStream(in, nullptr, &frames, 5, dt), ScriptDriver::Status::Running) << dt;
    EXPECT_EQ(frames, 5);
  }
}

TEST_F(Driver, LinesAreReadAsTheScriptRunsSoAnEndlessPipeDrivesTheGame) {
  EndlessBuf pipe("frames 1\n");
  std::istream in(&pipe);
  long frames = 0;
  EXPECT_EQ(RunStream(in, nullptr, &frames, 100), ScriptDriver::Status::Running);
  EXPECT_EQ(frames, 100);
  // One refill is one line, so 100 frames need about 100 lines. The one extra allows for a line
  // read ahead; a driver that read its whole script first would never get here.
  EXPECT_LE(pipe.served, 101u);
}

TEST_F(Driver, ALineOverTheCapIsRefusedNamingIt) {
  const size_t cap = ScriptDriver::kMaxLineBytes;
  std::string message;
  // The # and cap - 1 letters make exactly cap bytes, which is still allowed. One byte more is
  // refused, even though the line is all blanks.
  EXPECT_EQ(Run("frames 1\n#" + std::string(cap - 1, 'x') + "\nframes 1\n", &message), ScriptDriver::Status::Finished)
      << message;
  EXPECT_EQ(Run("frames 1\n" + std::string(cap + 1, ' ') + "\n", &message), ScriptDriver::Status::BadScript);
  EXPECT_EQ(message, "t:2: line is longer than 65536 bytes");
  // No newline ever comes, so the limit has to apply while the line is being read and not once it
  // is complete.
  EndlessBuf zeros(std::string(4096, '\0'));  // /dev/zero
  std::istream in(&zeros);
  EXPECT_EQ(RunStream(in, &message), ScriptDriver::Status::BadScript);
  EXPECT_EQ(message, "t:1: line is longer than 65536 bytes");
}

TEST_F(Driver, CheckingAheadFindsABadLineBeforeAnyFrameAndThenRunsFromTheStart) {
  Engine engine;  // whose script commands are checked against
  std::istringstream bad("frames 2\nfly\n");
  // The third argument makes the constructor go through the whole script first, so the bad second
  // line shows up before BeforeFrame is ever called.
  ScriptDriver ahead(bad, "t", true);
  EXPECT_EQ(ahead.status(), ScriptDriver::Status::BadScript);
  EXPECT_EQ(ahead.message(), "t:2: unknown command 'fly'");
  std::istringstream later("frames 2\nfly\n");
  ScriptDriver asItGoes(later, "t");
  // Without the check ahead the same script starts out as Running, because its second line has not
  // been looked at.
  EXPECT_EQ(asItGoes.status(), ScriptDriver::Status::Running);

  std::istringstream good("frames 2\nexpect clock.frame == 2\nframes 1\n");
  ScriptDriver checked(good, "t", true);
  ASSERT_EQ(checked.status(), ScriptDriver::Status::Running);
  // The limit of 10 rounds keeps a driver that never finishes from hanging the test.
  for (int i = 0; i < 10 && checked.status() == ScriptDriver::Status::Running; ++i) {
    checked.BeforeFrame(engine, 1.0 / 60);
    if (checked.status() == ScriptDriver::Status::Running) engine.Step(1.0 / 60);
  }
  EXPECT_EQ(checked.status(), ScriptDriver::Status::Finished) << checked.message();
  // 2 + 1 frames: checking ahead ran no frames and left the script at its first line.
  EXPECT_EQ(engine.frameCount(), 3);
}

TEST_F(Driver, DumpsStayValidJsonWhenStoredTextIsNotUtf8) {
  // As a store row from another writer, or a damaged page, would come back.
  ASSERT_TRUE(Preferences::SetString("row\xC0\xAF", "v\xFF"));
  // Logged before the capture starts, so it is part of the log that gets dumped but not among the
  // lines captured here.
  Log::Warning("a line quoting \xFE");
  Log::Capture log;
  std::string message;
  // The script names its fields with the raw bytes, while the dump holds them escaped, so the
  // lookup has to bring both to the same form. The last expect fails on purpose, to show what such
  // text looks like in a message.
  EXPECT_EQ(Run("pref string \"typed\xFF\" ok\ndump\nexpect prefs.typed\xFF == ok\nexpect prefs.row\xC0\xAF == v\xFF\n"
                "expect prefs.row\xC0\xAF == other\n",
                &message),
            ScriptDriver::Status::Failed);
  // The field name gets one backslash per bad byte. The actual value is printed as JSON, which
  // doubles the backslash of the already escaped v\xFF.
  EXPECT_EQ(message, "t:5: expect prefs.row\\xC0\\xAF == other failed: actual \"v\\\\xFF\"");
  ASSERT_EQ(dumps.size(), 1u);
  nlohmann::json d;
  ASSERT_EQ(ReadJson(dumps[0], d), JsonRead::Ok) << dumps[0].substr(0, 200);
  EXPECT_EQ(d["prefs"]["row\\xC0\\xAF"], "v\\xFF");
  EXPECT_EQ(d["prefs"]["typed\\xFF"], "ok");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "dump: prefs.row\\xC0\\xAF is not valid UTF-8"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "dump: prefs.typed\\xFF is not valid UTF-8"));
  // Searched in the raw JSON text, where the backslash is doubled once more than in the parsed
  // value.
  EXPECT_NE(dumps[0].find("a line quoting \\\\xFE"), std::string::npos);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "dump: a line of log is not valid UTF-8"));
  // The row is met by the dump and by the expects as well, yet its warning is given a single time.
  EXPECT_EQ(log.Count("dump: prefs.row\\xC0\\xAF is not valid UTF-8; its bad bytes are written as \\xNN"), 1u);
}

TEST_F(Driver, ValuesNestedPastTheLimitAreRefused) {
  std::string message;
  // 65 levels make a bad line. 64 are accepted as a value, and the expect then fails only because
  // clock holds no such thing.
  EXPECT_EQ(Run("expect clock contains " + Nested(kMaxJsonDepth + 1) + "\n", &message), ScriptDriver::Status::BadScript);
  EXPECT_EQ(message, "t:1: expect: VALUE is nested deeper than 64 levels");
  EXPECT_EQ(Run("expect clock contains " + Nested(kMaxJsonDepth) + "\n", &message), ScriptDriver::Status::Failed);
  std::string err;
  // Calls the helper directly with a depth that could exhaust the stack of a recursive parser, so
  // the limit has to take effect before the nesting is followed.
  EXPECT_FALSE(CompareField(nlohmann::json::array({1}), "contains", Nested(100000), err));
  EXPECT_EQ(err, "the value is nested deeper than 64 levels");
}

// A small world: a road with two cars, and a lamp. `change` alters one thing about it.
std::string WorldHash(const std::function<void(Engine&, SceneObject& road, SceneObject& car2)>& change = {}) {
  Engine engine;
  SceneObject* road = engine.CreateObject("Road");
  engine.CreateObject("Car1", &road->transform())->transform().SetPosition({1.f, 0.f, 2.f});
  SceneObject* car2 = engine.CreateObject("Car2", &road->transform());
  car2->transform().SetPosition({-3.f, 0.f, 2.f});
  engine.CreateObject("Lamp")->transform().SetPosition({0.f, 4.f, 0.f});
  // Runs after the world is complete, so a change can rely on both cars and their order under the
  // road.
  if (change) change(engine, *road, *car2);
  nlohmann::json world = BuildDump(engine)["world"];
  // Each world hashed here also checks that the full dump and DumpWorld agree.
  EXPECT_EQ(world, DumpWorld(engine));
  return world["hash"];
}

TEST(WorldDump, CountsEveryObjectAndHashesWhereEachOneIs) {
  Engine engine;
  engine.CreateObject("A");
  // B is a child of C and switched off: it counts among the 3 objects but not among the 2 active
  // ones.
  engine.CreateObject("B", &engine.CreateObject("C")->transform())->SetActive(false);
  nlohmann::json world = DumpWorld(engine);
  EXPECT_EQ(world["objects"], 3);
  EXPECT_EQ(world["active"], 2);
  EXPECT_EQ(world["hash"].get<std::string>().size(), 16u);

  const std::string base = WorldHash();
  EXPECT_EQ(WorldHash(), base);  // another engine, the same world
  // -0 and 0 are the same place but differ in their sign bit, so a hash of the raw bytes would
  // tell them apart.
  EXPECT_EQ(WorldHash([](Engine&, SceneObject&, SceneObject& car) { car.transform().SetPosition({-3.f, -0.f, 2.f}); }),
            base);
  struct Case {
    const char* name;
    std::function<void(Engine&, SceneObject&, SceneObject&)> change;
  };
  // Each entry changes a single thing. Moving the road leaves the cars' local positions as they
  // were, so that case shows that the place in the world counts. Putting Car2 first changes only
  // the order of the road's children.
  const Case changes[] = {
      {"moved a little", [](Engine&, SceneObject&, SceneObject& car) { car.transform().SetPosition({-3.f, 0.f, 2.001f}); }},
      {"turned", [](Engine&, SceneObject&, SceneObject& car) { car.transform().SetLocalRotation(Euler(0.f, 1.f, 0.f)); }},
      {"scaled", [](Engine&, SceneObject&, SceneObject& car) { car.transform().SetLocalScale({1.f, 1.f, 1.01f}); }},
      {"renamed", [](Engine&, SceneObject&, SceneObject& car) { car.name = "Car3"; }},
      {"switched off", [](Engine&, SceneObject&, SceneObject& car) { car.SetActive(false); }},
      {"moved by its parent", [](Engine&, SceneObject& road, SceneObject&) { road.transform().SetPosition({0.f, 0.f, 1.f}); }},
      {"children reordered", [](Engine&, SceneObject&, SceneObject& car) { car.transform().SetSiblingIndex(0); }},
      {"one more object", [](Engine& e, SceneObject&, SceneObject&) { e.CreateObject("Bin"); }},
  };
  for (const Case& c : changes) EXPECT_NE(WorldHash(c.change), base) << c.name;
}

}  // namespace
