// The simulated networks' service: loads on its worker, the page over the game, one close a show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdFixture.h"
#include "audio/AudioListener.h"
#include "core/Component.h"
#include "core/ScriptCommands.h"
#include "core/SystemInfo.h"
#include "input/Input.h"
#include "render/NullRenderer.h"
#include "sdk/ads/AdCommands.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

using eng::sdk::AdFormat;
using eng::sdk::AdId;
using eng::sdk::AdPageAction;
using eng::sdk::AdState;

namespace {

// Takes simulated ads through their lives: settings come as JSON text, an ad is created, listened
// to, loaded and shown, a press or a wait ends its page, and then the reports, the ad's state, the
// page and the network's counts are checked. The tests step the engine themselves, so latencies
// and video lengths are reached by counting frames. Take hands over the reports gathered so far
// and empties the list, so an expectation covers what came since the last Take. The last two tests
// build their own engine, because they are about the first read of the settings file and about the
// engine's end.
class AdServiceTest : public AdFixture {
 protected:
  // An ad of `network` that reports to `reports`, loaded when `load` (its latency 0 by default).
  AdId Make(AdFormat format, Reports& reports, bool load = true, const std::string& network = "Net") {
    AdId id = ads->Create(network, format, "place");
    // The listener goes on before the load, so the load's own report has somewhere to go.
    ads->Listen(id, reports.Listener());
    if (load) {
      ads->Load(id);
      Frames(2);
      // Drops the load's report, so a test that shows the ad next finds "opened" first in its
      // list. Nothing here checks that the load succeeded; a test that needs it asserts on Show.
      reports.Take();
    }
    return id;
  }
};

TEST_F(AdServiceTest, ALoadAnswersAfterItsLatencyOnTheWorkerWithItsStateSetFirst) {
  Use(R"({"Net": {"loadSeconds": 0.5}})");
  Reports r;
  AdId id = ads->Create("Net", AdFormat::Page, "p");
  // What the owner's handler would see when it runs on the main thread.
  AdState seenByHandler = AdState::Idle;
  eng::sdk::AdListener l = r.Listener();
  // Replaces the loaded callback, so it has to add "loaded" itself for the later Take to see it.
  // The state is read in a posted task rather than here because the callback runs on the worker;
  // had the service reported before setting the state, the task could read Loading.
  l.loaded = [&] {
    r.Add("loaded");
    engine.mainThread().Post([&] { seenByHandler = ads->state(id); });
  };
  ads->Listen(id, l);
  ASSERT_TRUE(ads->Load(id));
  EXPECT_FALSE(ads->Load(id));  // already loading
  EXPECT_EQ(ads->state(id), AdState::Loading);
  while (engine.realTime() < 0.5 - 2 * kDt) Frames(1);
  // The loop stops between two frames and one frame short of 0.5 s, so no answer may have come.
  // The three frames below carry the clock past the latency and leave room for the posted read to
  // run.
  EXPECT_TRUE(r.Take().empty());
  EXPECT_EQ(ads->state(id), AdState::Loading);
  Frames(3);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(r.offMainThread);
  EXPECT_EQ(ads->state(id), AdState::Ready);
  EXPECT_EQ(seenByHandler, AdState::Ready);
  // One, not two: the Load refused while the first was under way is not counted.
  EXPECT_EQ(ads->counts().at("Net").loads, 1);
  EXPECT_EQ(ads->counts().at("Net").fills, 1);
}

TEST_F(AdServiceTest, TheFillRateDecidesAndItsDrawsRepeatForASeed) {
  // Loads one ad twenty times under fresh settings and writes a letter a load: L for a fill, F for
  // no fill, and ? for anything else, including no report or two. Comparing whole strings
  // therefore also catches lost and doubled reports.
  auto outcomes = [this](double fill, int seed) {
    Use(R"({"Net": {"loadSeconds": 0, "seed": )" + std::to_string(seed) + R"(, "fillRate": )" + std::to_string(fill) +
        "}}");
    Reports r;
    AdId id = Make(AdFormat::Page, r, false);
    std::string seen;
    for (int i = 0; i < 20; ++i) {
      ads->Load(id);
      Frames(2);
      auto e = r.Take();
      seen += e.size() == 1 && e[0] == "loaded" ? 'L' : e.size() == 1 && e[0] == "loadFailed No fill" ? 'F' : '?';
    }
    return seen;
  };
  EXPECT_EQ(outcomes(1, 1), std::string(20, 'L'));
  EXPECT_EQ(outcomes(0, 2), std::string(20, 'F'));
  const std::string half = outcomes(0.5, 3);
  // Twenty equal outcomes at a rate of 0.5 would be a chance of about 2 in a million, and as the
  // seed is fixed the result is the same on each run.
  EXPECT_NE(half.find('L'), std::string::npos);
  EXPECT_NE(half.find('F'), std::string::npos);
  // Another seed draws otherwise; coming back to a seed starts its draws again.
  EXPECT_NE(outcomes(0.5, 4), half);
  EXPECT_EQ(outcomes(0.5, 3), half);
}

TEST_F(AdServiceTest, ALoadErrorOrAnUnsupportedNetworkFailsEveryLoad) {
  struct Case {
    const char* settings;
    const char* report;
  };
  const Case cases[] = {
      {R"({"Net": {"loadSeconds": 0, "loadError": "Network Error"}})", "loadFailed Network Error"},
      {R"({"Net": {"loadSeconds": 0, "supported": false}})", "loadFailed Net does not run on this platform"},
  };
  // Both cases use the same network name; Use replaces the settings between them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Use(c.settings);
    Reports r;
    AdId id = Make(AdFormat::Video, r, false);
    ads->Load(id);
    Frames(2);
    EXPECT_EQ(r.Take(), std::vector<std::string>{c.report});
    // An unsupported network ends in the same state as a load error, and its reason arrives
    // through the listener too.
    EXPECT_EQ(ads->state(id), AdState::Failed);
  }
}

TEST_F(AdServiceTest, AShowIsRefusedUnlessItsAdIsLoadedAndNoOtherPageIsUp) {
  Use(R"({"Net": {"loadSeconds": 0}, "Busy": {"loadSeconds": 0, "showError": "Internal error"}})");
  Reports a, b, c;
  // Shares `a` with the next ad, whose Make empties it, so this ad's refusal is seen in Show's
  // result and in the count of refusals.
  AdId unloaded = Make(AdFormat::Page, a, false);
  EXPECT_FALSE(ads->Show(unloaded));
  AdId first = Make(AdFormat::Page, a);
  AdId second = Make(AdFormat::Page, b);
  ASSERT_TRUE(ads->Show(first));
  EXPECT_FALSE(ads->Show(second));
  // A refusal because another page is up does not use the ad up: it stays loaded, and its listener
  // hears nothing.
  EXPECT_EQ(ads->state(second), AdState::Ready);
  ads->Press(AdPageAction::Close);
  Frames(2);
  // A page ad has no length to sit through, so closing it counts as watched.
  EXPECT_EQ(a.Take(), (std::vector<std::string>{"opened", "closed watched"}));
  EXPECT_TRUE(b.Take().empty());
  // A network that refuses shows says so.
  AdId busy = Make(AdFormat::Video, c, true, "Busy");
  // Here the ad is loaded and no page is up, so the refusal is the network's own and, unlike the
  // one for `second`, reaches the listener.
  EXPECT_FALSE(ads->Show(busy));
  Frames(1);
  EXPECT_EQ(c.Take(), std::vector<std::string>{"showFailed Internal error"});
  EXPECT_EQ(ads->page(), nullptr);
  // The two are the show of the unloaded ad and the show under another page. Busy's refusal is
  // counted under its own name.
  EXPECT_EQ(ads->counts().at("Net").refused, 2);
  EXPECT_EQ(ads->counts().at("Busy").refused, 1);
}

// Notes what the application tells the game.
class AppListener : public eng::Component {
 public:
  // Focus and pause calls share one list, so their order against each other can be checked.
  std::vector<std::string> heard;
  void OnFocusChanged(bool f) override { heard.push_back(f ? "focus" : "no focus"); }
  void OnPauseChanged(bool p) override { heard.push_back(p ? "paused" : "resumed"); }
};

TEST_F(AdServiceTest, WhileThePageIsUpTheGameHasNoInputItsClockStandsAndItIsPaused) {
  Use(R"({"Net": {"loadSeconds": 0}})");
  auto* app = engine.CreateObject("App")->AddComponent<AppListener>();
  // A button of the game's under the page's middle.
  int gameClicks = 0;
  {
    namespace ui = eng::ui;
    eng::SceneObject* canvas = ui::CreateUIObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    eng::SceneObject* b = ui::CreateUIObject("Play", &canvas->transform());
    ui::RectOf(*b).sizeDelta = {300, 200};
    b->AddComponent<ui::Image>();
    b->AddComponent<ui::Button>()->onClick.AddListener([&] { ++gameClicks; });
  }
  // A scale other than 1 lets the test tell a held clock from a changed scale: time must stand
  // still while the scale still reads 0.5.
  engine.SetClockScale(0.5f);
  Reports r;
  AdId id = Make(AdFormat::Video, r);
  // Read after the frames that Make steps, so the comparison below can be exact.
  const double before = engine.time();
  ASSERT_TRUE(ads->Show(id));
  Frames(1);
  // Focus goes before the pause comes; on closing, the order is reversed.
  EXPECT_EQ(app->heard, (std::vector<std::string>{"no focus", "paused"}));
  EXPECT_TRUE(engine.gameClockHeld());
  EXPECT_TRUE(eng::AudioListener::pause());
  // The middle of a 1280 by 720 screen, where the game's button lies. Being the middle, it is the
  // same point whether y is counted from the top or the bottom.
  services.input->MouseDown(640, 360);
  Frames(1);
  EXPECT_FALSE(eng::Input::MouseHeld(0));
  EXPECT_EQ(services.input->holders(), std::vector<std::string>{"ad page"});
  services.input->MouseUp(640, 360);
  Frames(1);
  EXPECT_EQ(gameClicks, 0);
  const double real = engine.realTime();
  Seconds(2);
  EXPECT_DOUBLE_EQ(engine.time(), before);
  // Real time has to go on, since it is what a video's countdown runs on.
  EXPECT_NEAR(engine.realTime() - real, 2, 1e-6);
  EXPECT_FLOAT_EQ(engine.clockScale(), 0.5f);

  ads->Press(AdPageAction::Skip);
  Frames(1);
  EXPECT_EQ(app->heard, (std::vector<std::string>{"no focus", "paused", "resumed", "focus"}));
  EXPECT_FALSE(engine.gameClockHeld());
  EXPECT_FALSE(eng::AudioListener::pause());
  EXPECT_TRUE(services.input->holders().empty());
  // Gives the game clock a frame of its own after the one that took the page down.
  Frames(1);
  EXPECT_GT(engine.time(), before);
  // The same click at the same point now counts, which shows that the earlier one was kept from
  // the button by the page and did not simply miss it.
  services.input->MouseDown(640, 360);
  services.input->MouseUp(640, 360);
  Frames(2);
  EXPECT_EQ(gameClicks, 1);
}

TEST_F(AdServiceTest, AVideoCountsDownItsLengthOnRealTimeAndEndsOnce) {
  Use(R"({"Net": {"loadSeconds": 0, "videoSeconds": 3, "validated": false}})");
  Reports r;
  AdId id = Make(AdFormat::Video, r);
  engine.SetClockScale(0.f);  // the game's own pause does not hold the video up
  ASSERT_TRUE(ads->Show(id));
  const double shown = engine.realTime();
  while (engine.realTime() - shown < 3 - 2 * kDt) Frames(1);
  // One to two frames short of the 3 s; the three frames that follow pass the end.
  EXPECT_FALSE(ads->page()->ended);
  Frames(3);
  ASSERT_NE(ads->page(), nullptr);
  EXPECT_TRUE(ads->page()->ended);
  // Another second's worth of frames, in which a repeated "ended" or an unasked close would show
  // up in the list.
  Frames(60);
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"opened", "ended", "checked not valid"}));
  // It waits for the player to close it.
  ads->Press(AdPageAction::Close);
  Frames(1);
  EXPECT_EQ(r.Take(), std::vector<std::string>{"closed watched"});
  // Closing does not bring the ad back to Ready; another show needs another load.
  EXPECT_EQ(ads->state(id), AdState::Shown);
  // The completion counts although the check came back not valid.
  EXPECT_EQ(ads->counts().at("Net").completions, 1);
}

TEST_F(AdServiceTest, EveryWayOfEndingAShownVideoReportsOneClose) {
  struct Case {
    const char* name;
    const char* settings;
    std::vector<AdPageAction> presses;  // one a frame
    // With videos of 5 s, a wait of 1 is still before the end and a wait of 6 is past it.
    double waitFirst;                   // seconds before the presses
    std::vector<std::string> reports;
  };
  const char* early = R"({"Net": {"loadSeconds": 0, "videoSeconds": 5, "videoClosableEarly": true}})";
  const char* late = R"({"Net": {"loadSeconds": 0, "videoSeconds": 5, "videoClosableEarly": false}})";
  const Case cases[] = {
      {"closed early", early, {AdPageAction::Close}, 1, {"opened", "closed not watched"}},
      {"skipped", early, {AdPageAction::Skip}, 0, {"opened", "closed not watched"}},
      {"finished", late, {AdPageAction::Finish}, 0, {"opened", "ended", "checked valid", "closed watched"}},
      {"watched, closed", late, {AdPageAction::Close}, 6, {"opened", "ended", "checked valid", "closed watched"}},
      {"finished, then closed", early, {AdPageAction::Finish, AdPageAction::Close}, 0,
       {"opened", "ended", "checked valid", "closed watched"}},
      {"tapped, skipped", early, {AdPageAction::Tap, AdPageAction::Skip}, 0, {"opened", "tapped", "closed not watched"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.settings);
    Reports r;
    AdId id = Make(AdFormat::Video, r);
    ASSERT_TRUE(ads->Show(id));
    Seconds(c.waitFirst);
    for (AdPageAction a : c.presses) {
      // A press the page cannot take says why and changes nothing.
      if (std::string why = ads->Press(a); !why.empty()) {
        // A refusal is accepted here only if the page has already gone. In "finished, then
        // closed", Finish ends the video and takes the page down within its frame, so the Close
        // after it finds no page, and still just one close is reported.
        EXPECT_EQ(ads->page(), nullptr) << why;
        continue;
      }
      // The page takes a press at the next frame and refuses a second one until then, so presses
      // must be a frame apart.
      Frames(1);
    }
    Frames(2);
    EXPECT_EQ(r.Take(), c.reports);
    EXPECT_EQ(ads->page(), nullptr);
  }
}

TEST_F(AdServiceTest, APressThePageCannotTakeIsRefusedWithItsReason) {
  // The video's length is left out, so the built-in 5 s applies; the "5 s left" below depends on
  // it.
  Use(R"({"Net": {"loadSeconds": 0, "videoClosableEarly": false}})");
  EXPECT_EQ(ads->Press(AdPageAction::Close), "no ad page is up");
  Reports r;
  AdId video = Make(AdFormat::Video, r);
  ads->Show(video);
  // Searching backwards from position 0 tests for a prefix, so the reason may go on after these
  // words.
  EXPECT_EQ(ads->Press(AdPageAction::Close).rfind("this video may not be closed before its end (5 s left)", 0), 0u);
  EXPECT_EQ(ads->Press(AdPageAction::Skip), "Net's videos may not be closed before their end");
  // Finish is taken even on a network that forbids early closing, since it plays the video to its
  // end instead of cutting it short. It stays pending until a frame runs, which is why the Tap
  // right after it is refused.
  EXPECT_EQ(ads->Press(AdPageAction::Finish), "");
  EXPECT_EQ(ads->Press(AdPageAction::Tap), "a press is already waiting for the next frame");
  // Lets the finish take the video down; otherwise the page ad could not be shown.
  Frames(1);
  AdId page = Make(AdFormat::Page, r);
  ads->Show(page);
  EXPECT_EQ(ads->Press(AdPageAction::Finish), "a page ad has no end to play to; close it");
  EXPECT_EQ(ads->Press(AdPageAction::Skip), "only a video is closed before its end; close the page");
}

TEST_F(AdServiceTest, ReleasingAShownAdTakesItsPageDownWithoutAClose) {
  Use(R"({"Net": {"loadSeconds": 0}})");
  Reports r;
  AdId id = Make(AdFormat::Video, r);
  ads->Show(id);
  Frames(1);
  ads->Release(id);
  Frames(2);
  // No close is reported, so game code that waits for one to go on must not count on it after a
  // release. The clock and the input are let go all the same.
  EXPECT_EQ(r.Take(), std::vector<std::string>{"opened"});
  EXPECT_EQ(ads->page(), nullptr);
  EXPECT_FALSE(engine.gameClockHeld());
  EXPECT_TRUE(services.input->holders().empty());
  EXPECT_EQ(ads->state(id), AdState::Released);
  // Released is final: the id still answers for its state but cannot be loaded again.
  EXPECT_FALSE(ads->Load(id));
}

TEST_F(AdServiceTest, AnAdBoundToAnObjectGoesWithIt) {
  Use(R"({"Net": {"loadSeconds": 0}})");
  Reports r;
  AdId id = Make(AdFormat::Page, r);
  eng::SceneObject* owner = engine.CreateObject("Owner");
  ads->BindOwner(id, *owner);
  ads->Show(id);
  Frames(1);
  // Nothing calls Release here; the end of the bound object does it, even with the ad's page up.
  engine.Destroy(owner);
  Frames(2);
  EXPECT_EQ(ads->state(id), AdState::Released);
  EXPECT_EQ(ads->page(), nullptr);
}

TEST_F(AdServiceTest, ThePlayersPressesOnThePageCloseItOrPressTheAd) {
  Use(R"({"Net": {"loadSeconds": 0, "videoClosableEarly": false}})");
  const eng::Vec2 screen(eng::Screen::width(), eng::Screen::height());
  auto click = [&](eng::Vec2 down, eng::Vec2 up) {
    services.input->MouseDown(down.x, down.y);
    services.input->MouseUp(up.x, up.y);
    Frames(3);
  };
  // The page's boxes are from the top left; the mouse's y goes up from the bottom.
  auto centre = [&](const eng::sdk::AdPageLayout::Box& b) {
    // Flips the centre's y. A box at y 20 with height 40 on a screen 720 high has its centre 40
    // from the top, so the mouse goes to 720 - 40 = 680.
    return eng::Vec2(b.x + b.w / 2, screen.y - (b.y + b.h / 2));
  };
  Reports r;
  AdId page = Make(AdFormat::Page, r);
  ads->Show(page);
  // Kept for the rest of the test: the video's close button is later pressed through this page
  // ad's layout, so both formats must have it in the same place.
  const auto layout = eng::sdk::LayOutAdPage(*ads->page(), screen.x, screen.y);
  // Pressed on the button and released on the ad, this must be neither a close nor a tap, so the
  // list below holds one "tapped", from the next click.
  click(centre(layout.close), centre(layout.body));  // let go elsewhere: nothing
  click(centre(layout.body), centre(layout.body));
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"opened", "tapped"}));
  click(centre(layout.close), centre(layout.close));
  EXPECT_EQ(r.Take(), std::vector<std::string>{"closed watched"});

  // A video that may not close early has no close button until its end.
  AdId video = Make(AdFormat::Video, r);
  ads->Show(video);
  click(centre(layout.close), centre(layout.close));
  EXPECT_NE(ads->page(), nullptr);
  // The built-in length of a video, added to the frames already run since the show, so the end is
  // past.
  Seconds(5);
  click(centre(layout.close), centre(layout.close));
  EXPECT_EQ(ads->page(), nullptr);
  EXPECT_EQ(r.Take().back(), "closed watched");
}

TEST_F(AdServiceTest, ThePageIsDrawnOverTheGameAndItsTexturesGoWithIt) {
  Use(R"({"Net": {"loadSeconds": 0}})");
  Reports r;
  AdId id = Make(AdFormat::Video, r);
  Frames(1);
  // Counted with the ad loaded but not shown, so any difference later comes from the page.
  const size_t before = services.nullRenderer->lastSubmissions().size();
  const size_t textures = services.nullRenderer->textureCount();
  ads->Show(id);
  Frames(1);
  const auto& drawn = services.nullRenderer->lastSubmissions();
  ASSERT_GT(drawn.size(), before);
  // The backdrop covers the screen; the texts come from the font's atlases.
  const auto& backdrop = drawn[before];
  EXPECT_FLOAT_EQ(backdrop.vertices[2].pos.x, 1280.f);
  EXPECT_FLOAT_EQ(backdrop.vertices[2].pos.y, 720.f);
  EXPECT_GT(services.nullRenderer->textureCount(), textures);
  ads->Press(AdPageAction::Skip);
  Frames(1);
  EXPECT_EQ(services.nullRenderer->lastSubmissions().size(), before);
  // Back to exactly the earlier count, so a texture left behind by the page would be noticed.
  EXPECT_EQ(services.nullRenderer->textureCount(), textures);
}

TEST_F(AdServiceTest, TheDriversWordsPressThePageAndTheDumpShowsEachNetwork) {
  // Must come before the first lookup, because `run` uses what Find returns without checking it.
  eng::sdk::RegisterAdCommands();
  Use(R"({"Net": {"loadSeconds": 0, "videoSeconds": 4}})");
  auto run = [](std::vector<std::string> args) { return eng::ScriptCommands::Find("ad")->handler(args); };
  EXPECT_EQ(run({"close"}).error, "ad close: no ad page is up");
  EXPECT_EQ(run({}).error, "usage: ad close|finish|skip|tap");
  EXPECT_EQ(run({"open"}).error, "ad: expected close, finish, skip or tap, not \"open\"");
  Reports r;
  AdId id = Make(AdFormat::Video, r);
  ads->MarkStarted("Net", "app-1");
  ads->Show(id);
  Seconds(1.5);
  nlohmann::json d = eng::StateDump::Build()["ads"];
  EXPECT_EQ(d["page"]["network"], "Net");
  EXPECT_EQ(d["page"]["format"], "video");
  // After 1.5 s of 4, about 2.5 s are left, which the countdown gives as 3.
  EXPECT_EQ(d["page"]["countdown"], "Reward in 3 s");
  EXPECT_EQ(d["networks"]["Net"]["showing"], true);
  EXPECT_EQ(d["networks"]["Net"]["started"], true);
  EXPECT_EQ(d["networks"]["Net"]["settings"]["videoSeconds"], 4.0);
  // An ok result means the press was taken, not carried out; untilDone is asked to learn when it
  // has been.
  eng::CommandResult finish = run({"finish"});
  ASSERT_TRUE(finish.ok);
  EXPECT_FALSE(finish.untilDone());  // done at the next frame's start
  Frames(1);
  EXPECT_TRUE(finish.untilDone());
  // The dump is a snapshot, so it is built again after the page has gone.
  d = eng::StateDump::Build()["ads"];
  EXPECT_TRUE(d["page"].is_null());
  EXPECT_EQ(d["networks"]["Net"]["shows"], 1);
  EXPECT_EQ(d["networks"]["Net"]["completions"], 1);
  EXPECT_EQ(d["networks"]["Net"]["closes"], 1);
  // The show used up the loaded video.
  EXPECT_EQ(d["networks"]["Net"]["videoLoaded"], false);
}

TEST(AdServiceSettings, TheDataDirectorysFileIsReadAtTheFirstUse) {
  const auto dir = std::filesystem::temp_directory_path() / "ad_service_settings_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // One value out of range and one good one, to show that the bad one is dropped by itself.
  std::ofstream(dir / eng::sdk::kAdSettingsFileName) << R"({"AdMob": {"fillRate": 7, "videoSeconds": 9}})";
  eng::Log::SetQuiet(true);
  {
    eng::Engine engine;
    eng::Application::SetPersistentDataPath(dir.string());
    eng::Application::SetDataPath(SNIPER_DATA_DIR);
    auto services = eng::AddStandardServices(engine);
    // Begun after the services exist and still in time for the warning, since the file is read
    // when Settings is first asked.
    eng::Log::Capture log;
    EXPECT_DOUBLE_EQ(services.ads->Settings("AdMob").videoSeconds, 9);
    EXPECT_DOUBLE_EQ(services.ads->Settings("AdMob").fillRate, 1);  // the bundled value
    EXPECT_FALSE(services.ads->Settings("Audience Network").videoClosableEarly);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "fillRate 7 is not a share from 0 to 1; 1 is used"));
  }
  eng::Log::SetQuiet(false);
  std::filesystem::remove_all(dir);
}

TEST(AdServiceTeardown, AnEngineThatEndsWithAPageUpEndsCleanly) {
  eng::Log::SetQuiet(true);
  // Outlives the engine below: the listener points into it, and it is read after the teardown.
  Reports r;
  {
    eng::Engine engine;
    auto services = eng::AddStandardServices(engine);
    services.ads->UseSettings(eng::sdk::ParseAdNetworkSettings(R"({"Net": {"loadSeconds": 0}})", {}, "test"));
    AdId id = services.ads->Create("Net", AdFormat::Video, "v");
    services.ads->Listen(id, r.Listener());
    services.ads->Load(id);
    // Two steps, so that the load without latency has answered before Show.
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    services.ads->Show(id);
    engine.Step(1.0 / 60);
  }
  // Ending the engine reports no close, as with a release.
  EXPECT_EQ(r.Take(), (std::vector<std::string>{"loaded", "opened"}));
  eng::Log::SetQuiet(false);
}

}  // namespace
