// The game's side of the native bridge: the back key through ExitPopHandler and
// WebViewController (online, offline, before the feed, with a page up), the plug-in's callbacks,
// the in-game exit pop-up, and ExternalInterfaceHandler's pending callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdManager.h"
#include "bridge/NativeBridge.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "services/ExitPopHandler.h"
#include "services/ExternalInterfaceHandler.h"
#include "services/WebViewController.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"
#include "tween/Tween.h"
#include "web/Links.h"
#include "web/Transfer.h"
#include "web/WebCommands.h"
#include "webview/WebViewPlugin.h"

namespace fs = std::filesystem;
using eng::bridge::NativeBridge;

namespace {

class BackKeyTest : public ::testing::Test {
 protected:
  BackKeyTest() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    services = eng::AddStandardServices(engine);
    eng::web::Links::SetOpener({});
    eng::web::RegisterWebCommands();
    eng::webview::WebViewPluginSettings s;
    // Both names are the controller's own constants, so the calls it makes find this class and the
    // callbacks posted to the object's name find the controller.
    s.className = WebViewController::kPluginClass;
    s.callbackObject = WebViewController::kObjectName;
    eng::webview::InstallWebViewPlugin(s);
    // The activity calls end up as strings in one list, which lets a test compare their order as
    // well as their presence.
    NativeBridge::Get().SetActivity(std::make_shared<eng::bridge::CallbackActivity>(
        [this](bool nonRoot) { activity.push_back(nonRoot ? "moveTaskToBack(true)" : "moveTaskToBack(false)"); },
        [this] { activity.push_back("finish"); }));
    {
      // Everything is built inside one batch so that the components wake only when it closes. The
      // pop-up's object fields are filled in after AddComponent and would otherwise still be null
      // at that point.
      eng::Engine::Batch batch(engine);
      auto* a = engine.CreateObject("AdManager");
      a->AddComponent<PersistAcrossScenes>();
      ads = a->AddComponent<AdManager>();
      // The flag is read at each call, not copied, so assigning `online` takes effect at the next
      // press.
      ads->links.internetReachable = [this] { return online; };
      web = engine.CreateObject(WebViewController::kObjectName)->AddComponent<WebViewController>();
      // The pop-up as the start-up scene builds it: the handler on an object that stays active.
      auto* root = engine.CreateObject("ExitPopCanvas");
      exitPop = root->AddComponent<ExitPopHandler>();
      auto* page = engine.CreateObject("ExitInNoNet");
      // This page is the object that gets switched on and off. The panel and the buttons hang
      // below it and so appear and vanish with it.
      page->transform().SetParent(&root->transform());
      auto* panel = engine.CreateObject("PopUp");
      panel->transform().SetParent(&page->transform());
      auto* yes = engine.CreateObject("Yes");
      yes->transform().SetParent(&panel->transform());
      auto* no = engine.CreateObject("No");
      no->transform().SetParent(&panel->transform());
      exitPop->ExitInNoNet = page;
      exitPop->PopUp = panel;
      exitPop->YesBtn = yes;
      exitPop->NoBtn = no;
    }
    // One frame lets the new components start before a test touches them.
    Frames(1);
  }
  ~BackKeyTest() override {
    // A destructor's body runs before the members are destroyed, so the statics are cleared while
    // the engine and its objects still exist.
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }

  void Frames(int n) {
    // Steps have a fixed length, so 60 frames are one second of game time however long they really
    // take.
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  // The key goes down for a frame, as a player's press does; pages that were asked for are
  // waited for (they come from files on the web module's threads).
  void PressBack() {
    eng::InputSystem::Get()->KeyPress(eng::KeyId::Escape);
    Frames(2);
    // The limit is in real time, because the loading threads do not follow the engine's steps.
    // When it runs out the loop just ends, and the caller's check for the state "shown" reports
    // the failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (eng::webview::Status().state == "loading" && std::chrono::steady_clock::now() < until) {
      Frames(1);
      // The short sleep leaves the loading threads room to work instead of spinning through
      // frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<std::string> PluginCalls() const {
    std::vector<std::string> out;
    for (const auto& c : NativeBridge::Get().recentCalls())
      if (c.method != "SetToastObj") out.push_back(c.method);
    return out;
  }

  eng::Engine engine;
  eng::StandardServices services;
  AdManager* ads = nullptr;
  WebViewController* web = nullptr;
  ExitPopHandler* exitPop = nullptr;
  bool online = true;
  std::vector<std::string> activity;
  // A local file stands for both web pages, so no network is needed and `online` alone decides
  // what the game believes.
  const std::string exitPage = "file://" + (fs::path(SNIPER_DATA_DIR) / "remote/ads2018/pages/exit.html").string();
};

// What the screen shows after a press.
enum Shown { Nothing, ExitPage, MoreGamesPage, PopUp };
// The value indexes the array, so the strings must keep the order of the enumerators: PopUp is 3
// and gives the fourth name.
const char* Name(Shown s) {
  const char* names[] = {"nothing", "the exit page", "the more-games page", "the in-game pop-up"};
  return names[s];
}

// The table pins two rules. A press closes whatever is up, whatever the network does; with nothing
// up it opens the exit page if the game is online and knows the link, and the in-game pop-up
// otherwise. Traced for the case where the network goes: online press, exit page; offline press,
// nothing; offline press, pop-up.
TEST_F(BackKeyTest, SequencesOfTheBackKey) {
  struct Step {
    bool online;
    // Each press starts from what the one before it left, so the steps of a case cannot be
    // reordered.
    Shown after;
  };
  struct Case {
    const char* name;
    bool feedRead;        // ExitLink and MgLink known
    bool moreGamesFirst;  // ShowMoreGames before the first press
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"online with the feed: the exit page opens, then closes", true, false,
       {{true, ExitPage}, {true, Nothing}, {true, ExitPage}}},
      {"the more-games page up: it closes and the exit page does not open", true, true,
       {{true, Nothing}, {true, ExitPage}}},
      {"offline: the in-game pop-up opens and closes", true, false, {{false, PopUp}, {false, Nothing}}},
      {"online before the feed: the in-game pop-up", false, false, {{true, PopUp}, {true, Nothing}}},
      {"the exit page up when the network goes: the key still closes it", true, false,
       {{true, ExitPage}, {false, Nothing}, {false, PopUp}}},
      {"the pop-up up when the network comes: the key closes the pop-up", true, false,
       {{false, PopUp}, {true, Nothing}, {true, ExitPage}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to nothing shown, the way the player would leave it.
    exitPop->NoClick();
    // Guarded because the same call with nothing up goes to the plug-in to open a page, which
    // would spoil the clean start of the case.
    if (web->showWebView || web->showExitView) web->BackPressedAction();
    // Empty links are how the game looks before the feed is read. Both links name the same page,
    // so the flags, not the address, tell which view is up.
    ads->ExitLink = c.feedRead ? exitPage : "";
    ads->MgLink = c.feedRead ? exitPage : "";
    if (c.moreGamesFirst) {
      // The page is asked for while online, whatever the case before left in the flag.
      online = true;
      web->ShowMoreGames();
    }
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // The network changes before the key goes down, so the press already sees the new state.
      online = c.steps[i].online;
      PressBack();
      const Shown want = c.steps[i].after;
      SCOPED_TRACE("press " + std::to_string(i + 1) + ": expected " + Name(want));
      // Comparing against the wanted value in both directions also proves that everything else is
      // closed.
      EXPECT_EQ(web->showExitView, want == ExitPage);
      EXPECT_EQ(web->showWebView, want == MoreGamesPage);
      // The controller's flags and the plug-in's own state are kept separately, and this checks
      // that they agree.
      EXPECT_EQ(eng::webview::Status().open, want == ExitPage || want == MoreGamesPage);
      if (want == ExitPage) EXPECT_EQ(eng::webview::Status().state, "shown");
      EXPECT_EQ(exitPop->isNativeExtiOpened, want == PopUp);
      // The handler's flag could be right while the page stays hidden, so the object itself is
      // checked too.
      EXPECT_EQ(exitPop->ExitInNoNet->selfActive(), want == PopUp);
    }
  }
}

TEST_F(BackKeyTest, TheKeyActsOnTheFrameItGoesDownOnly) {
  online = false;
  // KeyDown leaves the key held until the KeyUp below, unlike the KeyPress that PressBack uses.
  eng::InputSystem::Get()->KeyDown(eng::KeyId::Escape);
  Frames(1);
  EXPECT_TRUE(exitPop->isNativeExtiOpened);
  Frames(30);  // held: nothing more
  EXPECT_TRUE(exitPop->isNativeExtiOpened);
  eng::InputSystem::Get()->KeyUp(eng::KeyId::Escape);
  Frames(2);
  // Letting the key go is not a press, so the pop-up stays open.
  EXPECT_TRUE(exitPop->isNativeExtiOpened);
}

TEST_F(BackKeyTest, ThePopUpSlidesInAndItsButtonsGrowInAfterIt) {
  // Offline leads to the in-game pop-up, which involves no page loading, so PressBack steps
  // exactly two frames here.
  online = false;
  PressBack();
  // 2 frames in: the panel is on its way from 1000 above; both buttons wait at scale zero.
  EXPECT_GT(exitPop->PopUp->transform().localPosition().y, 100.f);
  // Compared exactly, since a tween that had begun would already have moved the scale off zero.
  EXPECT_EQ(exitPop->YesBtn->transform().localScale().x, 0.f);
  EXPECT_EQ(exitPop->NoBtn->transform().localScale().x, 0.f);
  Frames(60);  // 1 s: everything has arrived
  EXPECT_NEAR(exitPop->PopUp->transform().localPosition().y, 0.f, 1e-3f);
  EXPECT_NEAR(exitPop->YesBtn->transform().localScale().x, 1.f, 1e-3f);
  EXPECT_NEAR(exitPop->NoBtn->transform().localScale().x, 1.f, 1e-3f);
  exitPop->YesClick();
  // Yes sends the task to the back first and then finishes the activity; the comparison covers the
  // order and rules out further calls.
  EXPECT_EQ(activity, (std::vector<std::string>{"moveTaskToBack(true)", "finish"}));
}

TEST_F(BackKeyTest, TheCallsAndCallbacksOfThePlugIn) {
  ads->ExitLink = exitPage;
  // The suffix makes the two addresses differ, so links passed the wrong way round would fail the
  // checks below.
  ads->MgLink = exitPage + "?more";
  web->LoadDummyUrls();
  web->ShowToastMsg("hello");
  // LoadDummyUrls makes two plug-in calls, the exit view before the more-games view.
  EXPECT_EQ(PluginCalls(), (std::vector<std::string>{"LoadDummyExitView", "LoadDummyMoreGamesView", "ShowToastMessage"}));
  EXPECT_EQ(eng::webview::Status().exitUrl, exitPage);
  EXPECT_EQ(eng::webview::Status().moreGamesUrl, exitPage + "?more");
  EXPECT_EQ(eng::webview::Status().toasts, std::vector<std::string>{"hello"});
  // The toast channel of AdManager, once wired as the start-up scene does.
  ads->links.showToast = [this](const std::string& m) { web->ShowToastMsg(m); };
  // The text travels from AdManager through the link to ShowToastMsg and on to the plug-in
  // unchanged.
  ads->ShowToast("Video not ready to display");
  EXPECT_EQ(eng::webview::Status().recentToasts.back(), "Video not ready to display");

  // The plug-in's callbacks reach the controller by its object's name.
  web->showExitView = web->showWebView = true;
  // Both flags were raised by hand just above, so that one message has something to lower in each.
  NativeBridge::Get().PostMessage(WebViewController::kObjectName, "zarvohideWebView", "");
  NativeBridge::Get().PostMessage(WebViewController::kObjectName, "OpenLink", "com.example.other");
  // The posted messages get a frame to be delivered before their effects are checked.
  Frames(1);
  EXPECT_FALSE(web->showExitView);
  EXPECT_FALSE(web->showWebView);
  // No opener is set, so the link is looked up in the state dump. The bare package name has become
  // a market address there.
  const nlohmann::json links = eng::StateDump::Build()["web"]["links"];
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["url"], "market://details?id=com.example.other");
  // The argument has no influence: the activity receives the same two calls as after YesClick.
  NativeBridge::Get().PostMessage(WebViewController::kObjectName, "ExitApp", "ignored");
  Frames(1);
  EXPECT_EQ(activity, (std::vector<std::string>{"moveTaskToBack(true)", "finish"}));
}

TEST_F(BackKeyTest, AFailingPlugInCallGoesOnToTheCaller) {
  // With the class gone, calls to the plug-in raise BridgeError, and the controller has to let it
  // through.
  NativeBridge::Get().UnregisterClass(WebViewController::kPluginClass);
  // With the link known and `online` still true, the press takes the exit-page path, the one that
  // calls the plug-in.
  ads->ExitLink = exitPage;
  EXPECT_THROW(web->BackPressedAction(), eng::bridge::BridgeError);
  EXPECT_THROW(web->ShowToastMsg("x"), eng::bridge::BridgeError);
  // The flag may only rise once the plug-in call has succeeded. Otherwise the next press would try
  // to close a page that never opened.
  EXPECT_FALSE(web->showExitView);
}

// --- ExternalInterfaceHandler

class ExternalInterfaceTest : public ::testing::Test {
 protected:
  ExternalInterfaceTest() {
    eng::Log::SetQuiet(true);
    // The handler is reached through a static, so clearing the statics keeps one test's handler
    // out of the next.
    ResetStatics();
  }
  ~ExternalInterfaceTest() override {
    ResetStatics();
    eng::Log::SetQuiet(false);
  }
  // The tests never name it; it is there for the scene object on which the handler lives.
  eng::Engine engine;
};

using S = eBUTTON_CALL_STATE;

// A callback brought by a call replaces the pending one before the state is considered, while an
// empty one leaves it alone. Running a callback also clears it. So for MoreGames with its own, "b"
// takes the place of "a", nothing runs, and "b" is what stays pending.
TEST_F(ExternalInterfaceTest, PendingCallbacksRunOnceWithTheStateThatRunsThem) {
  // One earlier call leaves callback "a" pending; then the step under test.
  struct Case {
    const char* name;
    std::function<void(ExternalInterfaceHandler&, ExternalInterfaceCallBack)> step;
    bool withOwnCallback;  // the step brings callback "b"
    // Entries read callback, colon, state, such as "a:Rate".
    std::vector<std::string> ran;
    bool stillPending;
  };
  const Case cases[] = {
      {"Rate runs it with Rate", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::Rate, cb); }, false, {"a:Rate"}, false},
      {"FBShare runs it", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::FBShare, cb); }, false, {"a:FBShare"}, false},
      {"ResumeVideoAds runs it", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::ResumeVideoAds, cb); }, false,
       {"a:ResumeVideoAds"}, false},
      {"CoinVideoAds leaves it", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::CoinVideoAds, cb); }, false, {}, true},
      {"GiftBox leaves it", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::GiftBox, cb); }, false, {}, true},
      {"SignIn leaves it", [](auto& h, auto cb) { h.OnExternalCallFromGame(S::SignIn, cb); }, false, {}, true},
      {"Rate with its own replaces it, then runs that",
       [](auto& h, auto cb) { h.OnExternalCallFromGame(S::Rate, cb); }, true, {"b:Rate"}, false},
      {"MoreGames with its own replaces it and leaves that",
       [](auto& h, auto cb) { h.OnExternalCallFromGame(S::MoreGames, cb); }, true, {}, true},
      {"OnReturn(None) runs it with the last state", [](auto& h, auto) { h.OnReturn(S::None, 0); }, false,
       {"a:MoreGames"}, false},
      {"OnReturn(Rate) runs it with Rate", [](auto& h, auto) { h.OnReturn(S::Rate, 1); }, false, {"a:Rate"}, false},
      {"a video for ResumeGame runs it with ResumeVideoAds",
       [](auto& h, auto) { h.OnVideoAdsViewSuccess(eVIDEO_ADS_STATE::ResumeGame); }, false, {"a:ResumeVideoAds"}, false},
      {"a coin video drops it", [](auto& h, auto) { h.OnVideoAdsViewSuccess(eVIDEO_ADS_STATE::Coin); }, false, {}, false},
      {"an ads call keeps it", [](auto& h, auto) { h.OnAdsRelatedCalls(eADS_STATE::Menu, 3, nullptr); }, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalInterfaceHandler& h = *ExternalInterfaceHandler::Instance();
    std::vector<std::string> ran;
    auto named = [&ran](std::string n) { return [&ran, n](S s) { ran.push_back(n + ":" + std::string(eBUTTON_CALL_STATEName(s))); }; };
    // The same handler serves all cases, and a callback left by an earlier one would still refer
    // to that case's `ran`, which no longer exists.
    h.OnInterfaceCallback = nullptr;
    // MoreGames stores the callback without running it, and it also becomes the last state, which
    // the OnReturn(None) case expects to see.
    h.OnExternalCallFromGame(S::MoreGames, named("a"));
    ASSERT_TRUE(ran.empty());
    c.step(h, c.withOwnCallback ? named("b") : ExternalInterfaceCallBack{});
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(h.OnInterfaceCallback != nullptr, c.stillPending);
  }
}

TEST_F(ExternalInterfaceTest, TheHandlerLivesOnItsOwnObjectAndKeepsTheScreenLit) {
  // Some other value is set first, so that the later check proves the handler changed it.
  eng::Screen::SetIdleSleep(60);
  ExternalInterfaceHandler* h = ExternalInterfaceHandler::Instance();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ExternalInterfaceHandler::Instance(), h);
  EXPECT_EQ(h->sceneObject().name, "ExternalInterfaceHandler");
  EXPECT_EQ(eng::Screen::idleSleep(), eng::Screen::kStayAwake);
  // The starting value is read rather than assumed; two sign-in calls have to end where they
  // began.
  const bool first = h->isSignedIn;
  h->OnPGSRelatedCalls(S::SignIn, 0);
  h->OnPGSRelatedCalls(S::SignIn, 0);
  EXPECT_EQ(h->isSignedIn, first);
  // One answer would say little about a range, so many are taken. Text that is not a number makes
  // stoi throw, which fails the test as well.
  for (int i = 0; i < 50; ++i) {
    const int n = std::stoi(h->getStringForPopUps(S::MoreGames));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4);
  }
}

}  // namespace
