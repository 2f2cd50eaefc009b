/*
 * Runs text transfers against the loopback server and local files, and checks when outcomes
 * arrive, how failures are worded, which limits apply and what the log and the state dump record.
 * Downloads progress on worker threads, but their outcomes reach the main thread while the engine
 * steps a frame. Tests therefore start a fetch, step frames and only then read the result; Cancel
 * is the exception and ends a transfer within the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "WebFixture.h"
#include "core/Component.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "core/Routine.h"
#include "core/SceneObject.h"
#include "web/Network.h"
#include "web/WebCommands.h"

namespace {

using namespace eng;
using namespace eng::web;
using webtest::Quick;
using webtest::WebTest;

TEST_F(WebTest, TextArrivesOnTheMainThreadAtTheStartOfAFrame) {
  server.WriteFile("allcomman.xml", "<GameData/>");
  auto t = FetchText(server.Url("/files/allcomman.xml"));
  // No frame has run since the fetch began, so this holds however fast the download is.
  EXPECT_FALSE(t->isDone()) << "an outcome is only ever set by a frame";
  const auto mainThread = std::this_thread::get_id();
  int calls = 0;
  // Stays -1 if the handler never runs, which no frame count would match.
  long frameOfHandler = -1;
  t->WhenDone([&](const Transfer& done) {
    ++calls;
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    EXPECT_TRUE(done.ok());
    frameOfHandler = engine->frameCount();
  });
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_TRUE(t->ok()) << t->error();
  EXPECT_EQ(t->httpStatus(), 200);
  EXPECT_EQ(t->text(), "<GameData/>");
  EXPECT_EQ(t->bytesReceived(), 11u);
  EXPECT_EQ(t->error(), "");
  EXPECT_EQ(calls, 1);
  // RunUntilDone returns right after the step that finished the transfer, so equal counts show the
  // handler ran within that same frame.
  EXPECT_EQ(frameOfHandler, engine->frameCount()) << "set while the frame that ran it began";
  int late = 0;
  // The handler runs inside WhenDone itself: no frame is stepped before the count is checked.
  t->WhenDone([&](const Transfer&) { ++late; });
  EXPECT_EQ(late, 1) << "a handler given after the end runs at once";
}

// A routine that waits on a download, as the game's loaders do.
class Loader : public Component {
 public:
  std::string url;
  std::string got;
  long resumedIn = -1;
  void OnFirstFrame() override { StartRoutine(Load()); }
  // The transfer is held by the routine's own frame while it is suspended. The frame number is
  // stored last, so a test that sees it set also finds the text in place.
  Routine Load() {
    auto t = FetchText(url);
    co_await WaitFor(t);
    got = t->ok() ? t->text() : "error: " + t->error();
    resumedIn = Engine::Get().frameCount();
  }
};

TEST_F(WebTest, ARoutineResumesInTheFrameTheOutcomeArrives) {
  server.WriteFile("feed.xml", "<games/>");
  auto* loader = engine->CreateObject("XMLLoadHandler")->AddComponent<Loader>();
  loader->url = server.Url("/files/feed.xml");
  // This frame calls OnFirstFrame, which starts the routine, and the routine runs as far as its
  // wait. That is why exactly one transfer is running afterwards.
  engine->Step(1.0 / 60);  // starts it
  ASSERT_EQ(RunningTransferCount(), 1u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Steps by hand because the transfer is local to the routine and cannot be given to
  // RunUntilDone. The loop ends straight after the frame that resumed the routine, so the frame
  // numbers can be compared below.
  while (loader->resumedIn < 0 && std::chrono::steady_clock::now() < end) {
    engine->Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(loader->got, "<games/>");
  EXPECT_EQ(loader->resumedIn, engine->frameCount());
  EXPECT_EQ(RunningTransferCount(), 0u);
}

// All cases run at the same time, so the stalls and time limits overlap instead of adding up.
TEST_F(WebTest, EachWayOfFailingEndsTheTransferWithAnErrorNamingIt) {
  struct Case {
    std::string what, url;
    FetchOptions options;
    std::string error;  // a part of the error
    // 0 leaves the status unchecked.
    long status;
  };
  const std::string down = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/allcomman.xml";
  // Many rows sit one step past a limit: 6 redirects against 5, 1001 bytes against 1000, 1048577
  // against 1048576. Quick takes the stall limit, the overall limit and the byte cap in that
  // order. The trickle sends a byte about every 10 ms, so it never stalls; it ends by the overall
  // 0.5 s in one row and by its 21st byte in the other. The checks at the end pick rows by
  // position, so a row put in or moved shifts them.
  const Case cases[] = {
      {"a host that is down", down, Quick(), "Failed to connect to 127.0.0.1 port", 0},
      {"404", server.Url("/status/404"), Quick(), "HTTP 404", 404},
      {"500", server.Url("/status/500"), Quick(), "HTTP 500", 500},
      {"a redirect loop", server.Url("/loop"), Quick(), "more than 5 redirects", 302},
      {"six redirects", server.Url("/redirects/6"), Quick(), "more than 5 redirects", 302},
      {"a redirect to a local file", server.Url("/to-file"), Quick(), "protocol not allowed", 302},
      {"a first byte after the stall limit", server.Url("/delay/5000"), Quick(0.3), "stalled: no data for 0.3 s", 0},
      {"a stall inside the body", server.Url("/stall-after/100"), Quick(0.3), "stalled: no data for 0.3 s", 0},
      {"a body that trickles forever (time)", server.Url("/trickle"), Quick(30, 0.5), "took longer than 0.5 s in all",
       0},
      {"a body that trickles forever (bytes)", server.Url("/trickle"), Quick(30, 0, 20),
       "the body is over the cap of 20 bytes", 200},
      {"an announced body over the cap", server.Url("/bytes/1001"), Quick(30, 0, 1000),
       "the body is over the cap of 1000 bytes", 200},
      {"a chunked body over the cap", server.Url("/chunked/10000"), Quick(30, 0, 1000),
       "the body is over the cap of 1000 bytes", 200},
      {"the default text cap", server.Url("/bytes/1048577"), TextFetchOptions(),
       "the body is over the cap of 1048576 bytes", 200},
      {"another protocol", "ftp://127.0.0.1/allcomman.xml", Quick(), "protocol not allowed: ftp", 0},
      {"not a URL", "allcomman.xml", Quick(), "not a URL", 0},
      {"no URL", "", Quick(), "no URL", 0},
      {"a missing file", "file:///nonexistent/allcomman.xml", Quick(), "/nonexistent/allcomman.xml", 0},
  };
  std::vector<std::shared_ptr<Transfer>> all;
  for (const Case& c : cases) all.push_back(FetchText(c.url, c.options));
  // The result is kept, not asserted at once, so that the loop below can first name each case that
  // did not finish.
  const bool done = RunUntilDone(all);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(all[i]->isDone()) << cases[i].what;
  ASSERT_TRUE(done);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Transfer& t = *all[i];
    EXPECT_FALSE(t.ok()) << c.what;
    EXPECT_NE(t.error().find(c.error), std::string::npos) << c.what << ": " << t.error();
    if (c.status) {
      EXPECT_EQ(t.httpStatus(), c.status) << c.what;
    }
  }
  // Row 0 is the host that is down. The wording must not vary from run to run with the time the
  // attempt took.
  EXPECT_EQ(all[0]->error().find(" ms"), std::string::npos) << "no duration in a reason: " << all[0]->error();
  // Row 7 sends 100 bytes and then stalls; row 10 announces 1001 bytes against a cap of 1000.
  EXPECT_EQ(all[7]->bytesReceived(), 100u) << "what came before the stall is kept";
  EXPECT_EQ(all[10]->bytesReceived(), 0u) << "an announced body over the cap is refused before it comes";
  EXPECT_EQ(all[1]->text(), "status page") << "an error page is kept";
}

// The permitted side of the limits above: exactly 5 redirects and bodies of exactly the cap, with
// the length announced and without, must pass.
TEST_F(WebTest, WithinTheLimitsTransfersSucceed) {
  struct Case {
    std::string what, url;
    FetchOptions options;
    std::string body;
  };
  const Case cases[] = {
      {"five redirects", server.Url("/redirects/5"), Quick(), "arrived"},
      {"a first byte before the stall limit", server.Url("/delay/100"), Quick(2), "late"},
      {"a body exactly at the cap", server.Url("/bytes/1000"), Quick(30, 0, 1000), std::string(1000, 'b')},
      {"a chunked body at the cap", server.Url("/chunked/1000"), Quick(30, 0, 1000), std::string(1000, 'c')},
      {"the default cap", server.Url("/bytes/1048576"), TextFetchOptions(), std::string(1048576, 'b')},
  };
  std::vector<std::shared_ptr<Transfer>> all;
  for (const Case& c : cases) all.push_back(FetchText(c.url, c.options));
  ASSERT_TRUE(RunUntilDone(all));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(all[i]->ok()) << cases[i].what << ": " << all[i]->error();
    // Compared as a bool so that a mismatch does not print a body of a megabyte.
    EXPECT_TRUE(all[i]->text() == cases[i].body) << cases[i].what;
  }
}

TEST_F(WebTest, LocalFilesAreRead) {
  const auto path = server.folder() / "local.xml";
  server.WriteFile("local.xml", "<GameData><Coins RateCoins=\"5\"/></GameData>");
  // The path is absolute and brings its own leading slash, which gives the three slashes of a file
  // URL.
  auto t = FetchText("file://" + path.string());
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_TRUE(t->ok()) << t->error();
  // There is no HTTP answer for a local file, so the status stays 0 even on success.
  EXPECT_EQ(t->httpStatus(), 0);
  EXPECT_EQ(t->text(), "<GameData><Coins RateCoins=\"5\"/></GameData>");
}

TEST_F(WebTest, ManyTransfersRunSideBySide) {
  std::vector<std::shared_ptr<Transfer>> all;
  for (int i = 0; i < 12; ++i) all.push_back(FetchText(server.Url("/delay/150"), Quick(5)));
  ASSERT_TRUE(RunUntilDone(all));
  for (auto& t : all) EXPECT_TRUE(t->ok()) << t->error();
  // One request for each transfer: nothing was retried or fetched twice.
  EXPECT_EQ(server.requests(), 12);
}

TEST_F(WebTest, ACancelledTransferEndsAtOnceAndReportsNothingLater) {
  // The server would answer only after a minute, so the transfer is certain to be unfinished when
  // it is cancelled.
  auto t = FetchText(server.Url("/delay/60000"));
  int calls = 0;
  t->WhenDone([&](const Transfer&) { ++calls; });
  for (int i = 0; i < 3; ++i) engine->Step(1.0 / 60);
  // Capturing starts just before the cancel and covers the frames after it, so a late report from
  // the worker would show too.
  eng::Log::Capture log;
  t->Cancel();
  EXPECT_TRUE(t->isDone());
  EXPECT_EQ(t->error(), "cancelled");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(RunningTransferCount(), 0u);
  for (int i = 0; i < 3; ++i) engine->Step(1.0 / 60);
  // A second cancel changes nothing and does not call the handler again.
  t->Cancel();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.lines().empty()) << "a cancel is no failure to report";
}

TEST_F(WebTest, TheEngineGoesWithTransfersInFlightAndNoHandlerRunsAfterIt) {
  bool called = false;
  // One transfer waits for its first byte, one is receiving and one has stalled inside its body,
  // so the shutdown meets a worker in each of these states. The test keeps no pointer to any of
  // them.
  for (const char* path : {"/delay/60000", "/trickle", "/stall-after/10"})
    FetchText(server.Url(path), Quick(30))->WhenDone([&](const Transfer&) { called = true; });
  for (int i = 0; i < 5; ++i) engine->Step(1.0 / 60);
  // The server is still running at this point, so the transfers are ended by the engine and not by
  // a closed connection.
  engine.reset();  // joins the workers; bounded by the test's time-out, not by the 60 s delay
  EXPECT_FALSE(called);
}

TEST_F(WebTest, FailuresAreLoggedAsWarnings) {
  eng::Log::Capture log;
  auto t = FetchText(server.Url("/status/404"));
  ASSERT_TRUE(RunUntilDone(t));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "web: " + server.Url("/status/404") + ": HTTP 404"));
}

TEST_F(WebTest, OfflineRefusesTheNetworkButNotLocalFiles) {
  Network::SetOffline(true);
  EXPECT_FALSE(Network::Reachable());
  server.WriteFile("a.xml", "a");
  auto net = FetchText(server.Url("/files/a.xml"));
  auto local = FetchText("file://" + (server.folder() / "a.xml").string());
  ASSERT_TRUE(RunUntilDone({net, local}));
  EXPECT_EQ(net->error(), "offline: the network is turned off (--offline)");
  EXPECT_TRUE(local->ok()) << local->error();
  // The refusal comes before any connection: the server saw no request at all.
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(WebTest, TheDumpListsRunningAndFinishedTransfersInTheOrderTheyBegan) {
  RegisterWebCommands();
  server.WriteFile("ok.xml", "ok");
  auto ok = FetchText(server.Url("/files/ok.xml"));
  auto bad = FetchText(server.Url("/status/500"));
  ASSERT_TRUE(RunUntilDone({ok, bad}));
  // Started after the other two have finished, and no frame runs before the dump, so it is sure to
  // be listed as running.
  auto slow = FetchPicture(server.Url("/delay/60000"));
  nlohmann::json web = StateDump::Build()["web"];
  EXPECT_EQ(web["offline"], false);
  EXPECT_EQ(web["running"], 1);
  ASSERT_EQ(web["requests"].size(), 3u);
  // The whole record is compared, so a field added to the dump has to be added here as well. The
  // two bytes are the body "ok".
  EXPECT_EQ(web["requests"][0], (nlohmann::json{{"id", 1}, {"kind", "text"}, {"url", server.Url("/files/ok.xml")},
                                                {"state", "ok"}, {"httpStatus", 200}, {"bytes", 2}, {"error", ""}}));
  EXPECT_EQ(web["requests"][1]["state"], "failed");
  EXPECT_EQ(web["requests"][1]["error"], "HTTP 500");
  EXPECT_EQ(web["requests"][2]["state"], "running");
  EXPECT_EQ(web["requests"][2]["kind"], "picture");
}

TEST_F(WebTest, OnlyTheLastFinishedTransfersAreKept) {
  server.WriteFile("n.xml", "n");
  std::vector<std::shared_ptr<Transfer>> all;
  // Five more than are kept, so the oldest records have to be dropped. Local files keep the server
  // out of it.
  for (size_t i = 0; i < kFinishedKept + 5; ++i) all.push_back(FetchText("file://" + (server.folder() / "n.xml").string()));
  ASSERT_TRUE(RunUntilDone(all));
  auto records = TransferRecords();
  ASSERT_EQ(records.size(), kFinishedKept);
  // Strictly rising ids show that the list is in starting order and holds no record twice.
  for (size_t i = 1; i < records.size(); ++i) EXPECT_LT(records[i - 1].id, records[i].id);
}

}  // namespace
