// The social network and game services: PlayServicesHandler, FacebookHandler and FBLikeNewHandler
// over the desktop SDKs, in a data folder of their own, run after run; and the SDKs' local files
// when they are unusable.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <tuple>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SystemInfo.h"
#include "prefs/Preferences.h"
#include "runtime/StandardServices.h"
#include "core/ScriptCommands.h"
#include "sdk/games/Scorekeeper.h"
#include "sdk/games/ServiceCommands.h"
#include "sdk/games/LocalStore.h"
#include "sdk/games/ServiceDesk.h"
#include "sdk/social/SocialNetwork.h"
#include "services/FBLikeNewHandler.h"
#include "services/FacebookHandler.h"
#include "services/PlayServicesHandler.h"
#include "services/SocialServiceObjects.h"
#include "ads/AdManager.h"
#include "state/PersistAcrossScenes.h"
#include "state/GameStatics.h"
#include "input/Input.h"
#include "support/LayoutCheck.h"
#include "support/LayoutWindows.h"
#include "ui/Canvas.h"
#include "ui/UISystem.h"
#include "web/Links.h"

namespace fs = std::filesystem;
using eng::Log;
using eng::Preferences;
using eng::sdk::Scorekeeper;
using eng::sdk::ServiceDesk;
using eng::sdk::SocialNetwork;

namespace {

// One engine step in seconds. Frames advances by it and Seconds divides by it, so Seconds(0.3)
// runs 18 steps.
constexpr double kDt = 1.0 / 60;

// Owns a uniquely named scratch directory for as long as it lives. A Folder has to be declared
// before the GameRun that uses it, because locals are destroyed in reverse order and the run must
// have let go of its files before the directory is removed.
struct Folder {
  fs::path path;
  Folder() {
    // mkdtemp overwrites the six X characters in place, so the string must be writable, and after
    // the call it holds the real path.
    std::string pattern = (fs::temp_directory_path() / "sniper-social.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    path = pattern;
  }
  ~Folder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the process.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// One start of the game on `dir`: its engine, its preferences, the long-lived service objects.
struct GameRun {
  eng::Engine engine;
  eng::StandardServices services;
  // Borrowed from the engine, which owns the objects. Both stay null when withObjects is false,
  // and SignIn dereferences play, so a test that skips the objects must set the pointer itself
  // before calling it.
  PlayServicesHandler* play = nullptr;
  FacebookHandler* fb = nullptr;

  // Statics and preferences are process-wide, so they are reset and reopened before the engine
  // gets any content. The data folder is set before the services are added so that their stores
  // land in `dir`. With withObjects false no handler is created and no frame runs, which leaves a
  // test free to prepare its own components before they start.
  explicit GameRun(const fs::path& dir, bool withObjects = true) {
    ResetStatics();
    Preferences::Open(dir.string());
    engine.paths().persistentData = dir.string();
    services = eng::AddStandardServices(engine);
    services.ui->SetScreenSize({1280.f, 720.f});
    if (!withObjects) return;
    play = engine.CreateObject("PlayServicesHandler")->AddComponent<PlayServicesHandler>();
    fb = engine.CreateObject("FacebookHandler")->AddComponent<FacebookHandler>();
    // Gives the new handlers their first frames and lets requests made at start-up finish, so a
    // test begins with nothing outstanding.
    Frames(2);
    Settle();
  }
  // Runs before the members are destroyed, so the engine is torn down with the preferences already
  // closed. Closing them here lets a second run open the same folder.
  ~GameRun() {
    ResetStatics();
    Preferences::Close();
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Rounds instead of truncating, since the quotient can land just below a whole number and would
  // then lose a frame.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }
  // Until every request made so far has been answered (a few seconds at most).
  void Settle() {
    // Gives up silently after 600 frames, ten seconds of game time, so a request that hangs shows
    // up as a failed expectation in the test and not as an endless loop. The two extra frames let
    // the effects of the last answer reach the scene.
    for (int i = 0; i < 600 && ServiceDesk::Get().pending() > 0; ++i) Frames();
    Frames(2);
  }
  bool DialogOpen() { return ServiceDesk::Get().dialogOpen(); }
  // The default makes a key that was never written look the same as a stored "false".
  std::string Authenticate() { return Preferences::GetString(PlayServicesHandler::kIsGoogleAuthenticateKey, "false"); }
  // The player's answer to the dialog that is open.
  void Answer(bool accept) {
    // A failed ASSERT leaves this helper only; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(DialogOpen());
    ServiceDesk::Get().Answer(accept);
    Settle();
  }
  // Takes the automatic route, which offers the dialog at most once in a run, so it cannot bring
  // up a second dialog after a test has already called CheckAutoSignIn. An account accepted in an
  // earlier run is admitted without a dialog, hence the check before answering.
  void SignIn() {
    play->CheckAutoSignIn();
    Settle();
    if (DialogOpen()) Answer(true);
    ASSERT_TRUE(Scorekeeper::admitted());
  }
};

// Each test gets its own fixture object and so its own `folder`; two GameRuns within one test
// share it, which is how state is carried from run to run. Quiet mode holds for the length of the
// test, and Log::Capture still sees the lines.
class SocialServices : public ::testing::Test {
 protected:
  SocialServices() { Log::SetQuiet(true); }
  ~SocialServices() override { Log::SetQuiet(false); }
  Folder folder;
};

// --- Sign-in across runs

struct SignInCase {
  const char* name;
  std::optional<bool> firstAnswer;  // the first run's dialog; none: no dialog expected
  bool signOutAfter;                // the services' account is signed out at the end of run 1
  // Compared at the end of the first run and again at the end of the second, so the second run
  // must leave the key alone as well.
  const char* prefAfterFirst;
  bool secondRunAsks;               // the second run's first check opens the dialog
  bool secondRunSignedIn;           // without any answer
};

// The first GameRun sits in an inner scope and is gone before the second opens the same folder, so
// the second run knows only what was stored. In the third case the key is still "true" although
// the account has left: run two therefore tries silently, is refused, and ends neither signed in
// nor asking.
TEST_F(SocialServices, AutomaticSignInOverTwoRuns) {
  const SignInCase cases[] = {
      {"declined", false, false, "false", true, false},
      {"accepted", true, false, "true", false, true},
      // The key only goes from false to true: a refused silent sign-in leaves it as it was.
      {"accepted, then signed out at the services", true, true, "true", false, false},
  };
  for (const SignInCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    {
      GameRun run(dir.path);
      Log::Capture log;
      run.play->CheckAutoSignIn();
      EXPECT_TRUE(run.play->IsCheckedSignIn);
      EXPECT_TRUE(log.Contains("----------------CheckAutoSignIn 222222222"));
      EXPECT_FALSE(run.DialogOpen()) << "the dialog waits for the services' latency";
      run.Settle();
      ASSERT_TRUE(run.DialogOpen());
      run.Answer(*c.firstAnswer);
      EXPECT_EQ(Scorekeeper::admitted(), *c.firstAnswer);
      EXPECT_EQ(log.Contains(" Signed in!"), *c.firstAnswer);
      // The rest of the run does not offer it again.
      log.Clear();
      run.play->CheckAutoSignIn();
      run.Settle();
      EXPECT_FALSE(run.DialogOpen());
      EXPECT_FALSE(log.Contains("----------------CheckAutoSignIn 111111"));
      // Leaving comes after the dialog was accepted, and the settle lets it complete before the
      // run closes. The key must still read "true" afterwards, which is the mismatch the second
      // run starts from.
      if (c.signOutAfter) {
        Scorekeeper::Leave();
        run.Settle();
      }
      EXPECT_EQ(run.Authenticate(), c.prefAfterFirst);
    }
    GameRun run(dir.path);
    Log::Capture log;
    // The checked flag belongs to one run: it is false again here even though the key was kept on
    // disk.
    EXPECT_FALSE(run.play->IsCheckedSignIn);
    run.play->CheckAutoSignIn();
    run.Settle();
    EXPECT_EQ(run.DialogOpen(), c.secondRunAsks);
    // Dialog and background attempt exclude each other, so one expected value decides both checks.
    EXPECT_EQ(log.Contains("------------ Google Authenticating in background"), !c.secondRunAsks);
    EXPECT_EQ(Scorekeeper::admitted(), c.secondRunSignedIn);
    EXPECT_EQ(run.Authenticate(), c.prefAfterFirst);
  }
}

// A value that is neither "true" nor "false" draws a warning and is then treated like "false": the
// dialog opens, and accepting it replaces the damaged text with "true".
TEST_F(SocialServices, ADamagedSignInKeyOffersTheSignInAgain) {
  GameRun run(folder.path);
  Preferences::SetString(PlayServicesHandler::kIsGoogleAuthenticateKey, "ture");
  Log::Capture log;
  run.play->CheckAutoSignIn();
  run.Settle();
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"IsGoogleAuthenticate\" holds \"ture\""));
  ASSERT_TRUE(run.DialogOpen());
  run.Answer(true);
  EXPECT_EQ(run.Authenticate(), "true");
}

// Asking for a screen while signed out starts a sign-in and forgets the request: accepting the
// dialog leaves the screen at None, and the player has to ask again. The same calls then open
// their screens at once.
TEST_F(SocialServices, ScreensNeedASignedInPlayer) {
  GameRun run(folder.path);
  Log::Capture log;
  run.play->ShowLeaderBoards();
  EXPECT_TRUE(log.Contains("Cannot show leaderboard: not authenticated"));
  EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::None);
  run.Settle();
  ASSERT_TRUE(run.DialogOpen()) << "an interactive sign-in starts instead";
  run.Answer(true);
  EXPECT_EQ(run.Authenticate(), "true");
  EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::None) << "the screen is not opened afterwards";

  // Pairs each handler method with the screen and log line it must produce. The tuple constructor
  // turns the string literals into const char*, so both entries have one type in spite of their
  // different lengths, as the braced list requires.
  for (auto [show, kind, line] :
       {std::tuple{&PlayServicesHandler::ShowLeaderBoards, eng::sdk::ScorekeeperScreen::Leaderboard,
                   "ShowLeaderBoards UI called instance=Scorekeeper(active, signed in as Player)"},
        std::tuple{&PlayServicesHandler::ShowAchievements, eng::sdk::ScorekeeperScreen::Achievements,
                   "ShowAchievements UI called=Scorekeeper(active, signed in as Player)"}}) {
    (run.play->*show)();
    EXPECT_EQ(Scorekeeper::screen(), kind);
    EXPECT_TRUE(log.Contains(line));
    run.Frames();
    ASSERT_TRUE(run.engine.FindByName("GamesScreen", true));
    Scorekeeper::CloseScreen();
    run.Frames();
    EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::None);
  }
  // A second ask while the dialog is open is declined at once, never stacked.
  Scorekeeper::Leave();
  run.Settle();
  run.play->SignIn();
  run.Settle();
  ASSERT_TRUE(run.DialogOpen());
  // Starts as true so that a false afterwards proves the callback ran with a refusal. No frame is
  // stepped between Ask and the check, so the refusal has to arrive inside the call.
  bool second = true;
  ServiceDesk::Get().Ask("Another", "", [&](bool ok) { second = ok; });
  EXPECT_FALSE(second);
  EXPECT_EQ(ServiceDesk::Get().dialogTitle(), "Sign in to game services");
}

// The dialog and both screens on every window the game is laid out for, the smallest phone's
// letterboxed 720x540 among them.
TEST_F(SocialServices, DialogAndScreensReadOnEveryWindow) {
  // Signing in comes first because scores and achievements sent while signed out are dropped, and
  // the screens would then be checked nearly empty. Twelve different scores and every listed level
  // fill both lists.
  GameRun run(folder.path);
  run.SignIn();
  for (int i = 0; i < 12; ++i) run.play->SubmitScoreToLB(1000000 + i);
  for (int level : run.play->UnlockAchievementsInLvls) run.play->Check_UnlockAchievement(level);
  run.Settle();
  ASSERT_EQ(Scorekeeper::scores().size(), 12u);
  const std::function<void()> open[] = {
      [] { ServiceDesk::Get().Ask("Sign in to game services", "Sign in as Player to keep your scores.", nullptr); },
      [] { Scorekeeper::OpenBoardScreen(); },
      [] { Scorekeeper::OpenAchievementScreen(); },
  };
  for (const auto& show : open) {
    show();
    run.Frames();
    // The same loop body serves the dialog and the screens, so the root to measure is picked by
    // what is open now. Each round must therefore close what it opened.
    eng::SceneObject* root = run.engine.FindByName(ServiceDesk::Get().dialogOpen() ? "ServiceDialog" : "GamesScreen");
    ASSERT_TRUE(root);
    for (const WindowSize& s : kLayoutWindows) {
      SCOPED_TRACE(root->name + " " + std::to_string(s.width) + "x" + std::to_string(s.height));
      // The screen size and the UI's size are set together, followed by a frame, so the layout is
      // recomputed before it is measured.
      eng::Screen::SetSize(s.screen.width, s.screen.height);
      run.services.ui->SetScreenSize({float(s.screen.width), float(s.screen.height)});
      run.Frames();
      support::CheckReadable({root}, float(s.screen.width), float(s.screen.height),
                             root->GetComponent<eng::ui::Canvas>()->scaleFactor(), 72.f, 30);
    }
    if (ServiceDesk::Get().dialogOpen()) ServiceDesk::Get().Answer(false);
    Scorekeeper::CloseScreen();
    run.Frames();
  }
}

// --- Achievements and scores

struct UnlockCase {
  // `levels` replaces the handler's own list for the case, and `unlocked` counts positions from
  // zero.
  const char* name;
  std::vector<int> levels;
  int completed;
  std::vector<int> unlocked;  // achievement positions
  bool reported;              // "Achievement unlocked True"
};

// The position of the completed level in the list picks the achievement. Level 4 in 1..10 sits at
// position 3, so achievement 3 unlocks. In the second list 5 sits at positions 1 and 3, and only 1
// unlocks. Level 12 at position 10 lies past the last achievement, 9, so nothing is unlocked or
// reported.
TEST_F(SocialServices, AchievementsByLevel) {
  const UnlockCase cases[] = {
      {"listed once", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, {3}, true},
      {"listed twice: the first position only", {1, 5, 3, 5, 6, 7, 8, 9, 10, 11}, 5, {1}, true},
      {"not listed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 20, {}, false},
      {"listed past the ten achievements", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 12, {}, false},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    GameRun run(dir.path);
    run.play->UnlockAchievementsInLvls = c.levels;
    run.SignIn();
    Log::Capture log;
    run.play->Check_UnlockAchievement(c.completed);
    run.Settle();
    EXPECT_TRUE(log.Contains("--------------- CheckUnlockAchievement 1111 lvlno=" + std::to_string(c.completed)));
    std::vector<int> unlocked;
    const auto list = Scorekeeper::achievements();
    // An ASSERT, because the loop below indexes ten entries and would read past a shorter list.
    ASSERT_EQ(list.size(), 10u);
    for (int i = 0; i < 10; ++i)
      if (list[i].unlocked) unlocked.push_back(i);
    EXPECT_EQ(unlocked, c.unlocked);
    EXPECT_EQ(log.Contains("Achievement unlocked True"), c.reported);
  }
}

// Work done while signed out is dropped, not queued. The log shows that level 1 was matched to
// index 0, yet no result line follows, and signing in later does not bring the achievement or the
// score back.
TEST_F(SocialServices, WhatIsEarnedSignedOutIsNotSentNorLaterRetried) {
  GameRun run(folder.path);
  Log::Capture log;
  run.play->Check_UnlockAchievement(1);
  run.play->SubmitScoreToLB(1170);
  run.Settle();
  EXPECT_TRUE(log.Contains("--------------- CheckUnlockAchievement 22222222 indx=0"));
  EXPECT_FALSE(log.Contains("Achievement unlocked"));
  EXPECT_FALSE(log.Contains("Score submitted to LB"));
  run.SignIn();
  // Gives a wrongly queued retry time to arrive before its absence is checked.
  run.Settle();
  EXPECT_TRUE(Scorekeeper::scores().empty());
  EXPECT_FALSE(Scorekeeper::achievements()[0].unlocked);

  run.play->SubmitScoreToLB(1170);
  // Sent in rising order, so finding 2500 first shows that the board sorts and does not just keep
  // the order of arrival.
  run.play->SubmitScoreToLB(2500);
  run.Settle();
  EXPECT_EQ(log.Count("Score submitted to LB True"), 2u);
  const auto scores = Scorekeeper::scores("LBSNIPERSCORE00001");
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].score, 2500) << "best first";
  EXPECT_EQ(scores[1].score, 1170);
}

TEST_F(SocialServices, AnswersComeAfterTheLatencyOnTheMainThread) {
  GameRun run(folder.path);
  run.SignIn();
  // Empty means no answer yet, which a plain bool could not tell from a refusal. The callback
  // writes to these locals by reference, so it must have run before the test returns.
  std::optional<bool> answer;
  std::thread::id where;
  Scorekeeper::RecordScore("LBSNIPERSCORE00001", 10, [&](bool ok) {
    answer = ok;
    where = std::this_thread::get_id();
  });
  // 18 frames must pass without an answer, and 12 more must bring it, which places the latency
  // between 0.3 and 0.5 seconds.
  run.Seconds(0.3);
  EXPECT_FALSE(answer);
  run.Seconds(0.2);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(*answer);
  EXPECT_EQ(where, std::this_thread::get_id());
  // An id the client configuration does not hold is refused.
  answer.reset();
  Scorekeeper::RecordScore("NOSUCHBOARD0000000", 10, [&](bool ok) { answer = ok; });
  run.Settle();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
}

TEST_F(SocialServices, IdentifiersAreEighteenLettersAndDigits) {
  // The handler is created by hand so that its identifiers can be altered before its first frame,
  // when they are checked and copied.
  GameRun run(folder.path, false);
  auto* p = run.engine.CreateObject("PlayServicesHandler")->AddComponent<PlayServicesHandler>();
  EXPECT_TRUE(PlayServicesHandler::IsServiceId(p->LeaderboardId));
  for (const auto& id : p->AchievementIdSettings) EXPECT_TRUE(PlayServicesHandler::IsServiceId(id)) << id;
  // One bad value for each rule: empty, 17 characters, 19 characters, and 18 characters with a
  // hyphen among them.
  for (const char* bad : {"", "ACHSNIPERLEVEL001", "ACHSNIPERLEVEL00001", "ACHSNIPER-LEVEL001"})
    EXPECT_FALSE(PlayServicesHandler::IsServiceId(bad)) << bad;
  p->AchievementIdSettings[2] = "short";
  Log::Capture log;
  run.Frames(2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "achievement 2 id \"short\" is not 18 letters and digits"));
  // A bad identifier is reported but still copied; start-up does not drop or replace it.
  EXPECT_EQ(p->AchievementIds[2], "short");
  EXPECT_TRUE(log.Contains("---------- play services authenticated=False"));
}

// AdManager's page reports and forwarding operations, through the links the start-up sets.
TEST_F(SocialServices, AdManagerReachesTheServicesThroughItsLinks) {
  GameRun run(folder.path, false);
  auto* go = run.engine.CreateObject("AdManager");
  go->AddComponent<PersistAcrossScenes>();
  AdManager* ads = go->AddComponent<AdManager>();
  // Creates both handlers and connects them to this AdManager, which is why the run was started
  // without objects of its own.
  CreateSocialServiceObjects(*ads);
  run.Frames(2);
  ASSERT_TRUE(PlayServicesHandler::instance);
  ASSERT_TRUE(FacebookHandler::instance);
  run.play = PlayServicesHandler::instance;

  Log::Capture log;
  ads->RunActions(PageType::Menu, 1, 0);
  EXPECT_TRUE(log.Contains("------------ Call PlayServices CheckAutoSignIn"));
  run.Settle();
  run.Answer(true);
  ASSERT_TRUE(Scorekeeper::admitted());

  // Level 3 is the third entry of the default list: the third achievement, and the score.
  ads->RunActions(PageType::LCPage, 3, 900);
  run.Settle();
  EXPECT_TRUE(Scorekeeper::achievements()[2].unlocked);
  ASSERT_EQ(Scorekeeper::scores().size(), 1u);
  EXPECT_EQ(Scorekeeper::scores()[0].score, 900);
  // A score of 0 is not submitted.
  ads->RunActions(PageType::LCPage, 4, 0);
  run.Settle();
  EXPECT_EQ(Scorekeeper::scores().size(), 1u);

  ads->ShowAchievements();
  EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::Achievements);
  // Called with the achievements screen still open: the leaderboard takes its place without a
  // close in between.
  ads->ShowLeaderBoards();
  EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::Leaderboard);
}

// --- The social network

TEST_F(SocialServices, LogInTogglesAndStaysAcrossRuns) {
  {
    GameRun run(folder.path);
    Log::Capture log;
    ASSERT_TRUE(SocialNetwork::started());
    EXPECT_EQ(SocialNetwork::appOpens(), 1);
    run.fb->FBLogIn();
    run.Settle();
    ASSERT_TRUE(run.DialogOpen());
    EXPECT_TRUE(log.Contains("------- FB is game shown: False")) << "the dialog covers the game";
    run.Answer(false);
    EXPECT_EQ(log.Count("------- FB is game shown: True"), 1u);
    EXPECT_TRUE(log.Contains("User cancelled login"));
    // A cancelled login leaves the account logged out, so pressing again asks again and does not
    // log out.
    run.fb->FBLogIn();
    run.Settle();
    run.Answer(true);
    EXPECT_TRUE(SocialNetwork::connected());
    EXPECT_TRUE(log.Contains("------ FB login successfull"));
    EXPECT_TRUE(log.Contains("public_profile"));
    EXPECT_TRUE(log.Contains("email"));
  }
  GameRun run(folder.path);
  EXPECT_TRUE(SocialNetwork::connected()) << "the account stays logged in";
  EXPECT_EQ(SocialNetwork::scopes(), (std::vector<std::string>{"public_profile", "email"}));
  Log::Capture log;
  run.fb->FBLogIn();  // logged in: this logs out
  run.Settle();
  EXPECT_FALSE(SocialNetwork::connected());
  EXPECT_FALSE(run.DialogOpen());
  EXPECT_FALSE(log.Contains("FB login successfull"));
  // After a log-out the network asks again.
  run.fb->FBLogIn();
  run.Settle();
  EXPECT_TRUE(run.DialogOpen());
}

TEST_F(SocialServices, ShareOpensTheLinkInTheBrowser) {
  GameRun run(folder.path);
  eng::web::Links::SetOpener({});  // recorded, never opened
  Log::Capture log;
  run.fb->FBShare();  // no AdManager: no link to share
  run.Settle();
  EXPECT_TRUE(log.Contains("ShareLink Error: the link cannot be shared"));
  // Goes to the network directly with a valid link and passes the answer to the handler, so the
  // success branch is reached without an AdManager to supply the link.
  SocialNetwork::Recommend("https://example.org/sniper", "", "", "", [&](const eng::sdk::RecommendAnswer& r) {
    run.fb->ShareCallback(r);
  });
  run.Settle();
  EXPECT_TRUE(log.Contains("-------- ShareLink success!"));
  EXPECT_EQ(SocialNetwork::recommendations(), 1);
  // Calls the callback by hand with an unsuccessful answer, so no request is involved; the log
  // line carries the answer's third field.
  run.fb->ShareCallback({false, "", "post-1"});
  EXPECT_TRUE(log.Contains("ShareLink Error 222: post-1"));
}

TEST_F(SocialServices, LikePageStoresItsCountOnce) {
  GameRun run(folder.path, false);
  std::vector<int> shares;
  eng::SceneObject* page = run.engine.CreateObject("LikePage");
  // Switched off before the component is added, so the first opening is the loop's own and the
  // share callback is in place by then.
  page->SetActive(false);
  auto* like = page->AddComponent<FBLikeNewHandler>();
  like->facebookShare = [&](int coins) { shares.push_back(coins); };
  int first = -1;
  for (int open = 1; open <= 3; ++open) {
    page->SetActive(true);
    // The default of -1 lies below the accepted range, so a count that was never stored fails the
    // next check.
    const int count = Preferences::GetInt(FBLikeNewHandler::kFBLikeCountKey, -1);
    EXPECT_GE(count, 103);
    EXPECT_LE(count, 199);
    if (open == 1) first = count;
    EXPECT_EQ(count, first) << "opening " << open;
    EXPECT_EQ(Preferences::GetInt(FBLikeNewHandler::kThisPageNavCountKey), open);
    page->SetActive(false);
  }
  // The like is recorded once however often the button is pressed, while the share callback runs
  // on each press with 0 coins.
  like->LikeBtnClick();
  like->LikeBtnClick();
  EXPECT_EQ(Preferences::GetInt(FBLikeNewHandler::kFBlikeEventKey), 1);
  EXPECT_EQ(shares, (std::vector<int>{0, 0}));
}

TEST_F(SocialServices, LikeCountsCoverTheWholeRange) {
  GameRun run(folder.path, false);
  Preferences::Close();
  Preferences::OpenInMemory();  // a thousand first openings, without a disk write each
  eng::SceneObject* page = run.engine.CreateObject("LikePage");
  page->AddComponent<FBLikeNewHandler>();
  // Both start outside 103 to 199, so the first draw replaces them. There are 97 possible counts;
  // if the draws are even, a thousand of them miss a given end about three times in 100,000 runs.
  int low = 1000, high = 0;
  for (int i = 0; i < 1000; ++i) {
    // Without the key the next activation counts as a first opening and draws again.
    Preferences::DeleteKey(FBLikeNewHandler::kFBLikeCountKey);
    page->SetActive(false);
    page->SetActive(true);
    const int c = Preferences::GetInt(FBLikeNewHandler::kFBLikeCountKey);
    low = std::min(low, c);
    high = std::max(high, c);
  }
  EXPECT_EQ(low, 103);
  EXPECT_EQ(high, 199);
}

// The driver's `services` command: what it presses, and why it cannot.
TEST_F(SocialServices, TheServicesCommandPressesWhatIsThere) {
  GameRun run(folder.path);
  eng::sdk::RegisterServiceCommands();
  const eng::ScriptCommands::Entry* cmd = eng::ScriptCommands::Find("services");
  ASSERT_TRUE(cmd);
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when it succeeds
  };
  // All of these are tried with nothing open. The last one shows that a surplus argument is turned
  // down as wrong usage before the command looks for a dialog.
  const Case refused[] = {
      {{}, "usage: services"},
      {{"accept"}, "no consent dialog is open"},
      {{"decline"}, "no consent dialog is open"},
      {{"close"}, "no leaderboard or achievements screen is open"},
      {{"dialog", "maybe"}, "expected ask, accept or decline, not \"maybe\""},
      {{"accept", "now"}, "usage: services"},
  };
  for (const Case& c : refused) {
    const eng::CommandResult r = cmd->handler(c.args);
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
  run.play->SignIn();
  run.Settle();
  ASSERT_TRUE(cmd->handler({"decline"}).ok);
  EXPECT_FALSE(Scorekeeper::admitted());
  // Sets a standing answer instead of pressing a button, so it succeeds with no dialog open and
  // the next sign-in completes by itself.
  ASSERT_TRUE(cmd->handler({"dialog", "accept"}).ok);
  run.play->SignIn();
  run.Settle();
  EXPECT_TRUE(Scorekeeper::admitted()) << "answered by the mode, no dialog";
  run.play->ShowLeaderBoards();
  ASSERT_TRUE(cmd->handler({"close"}).ok);
  EXPECT_EQ(Scorekeeper::screen(), eng::sdk::ScorekeeperScreen::None);
  const nlohmann::json dump = eng::StateDump::Build();
  EXPECT_EQ(dump["games"]["dialog"]["mode"], "accept");
  EXPECT_EQ(dump["games"]["signedIn"], true);
}

// --- Unusable local files

struct BadFileCase {
  const char* name;
  const char* file;
  // Receives the full path of the store and runs before the game starts, so the damage is what the
  // first opening meets.
  std::function<void(const fs::path&)> spoil;
  bool movedAside;
  const char* logged;
};

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// the function returns.
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Builds a well-formed database with a schema of the case's choosing. "SELECT 1" works as the
// probe query on any schema, and the result goes out of scope on return, before the game opens the
// same file.
void Sql(const fs::path& p, const std::string& sql) {
  auto r = eng::sdk::LocalStore::Open(p.string(), sql, "SELECT 1", "test");
  ASSERT_TRUE(r.store);
}

TEST_F(SocialServices, UnusableLocalFilesAreMovedAsideOrMended) {
  const BadFileCase cases[] = {
      {"games: not a database", "games.sqlite3", [](const fs::path& p) { Write(p, std::string(4096, 'x')); }, true,
       "games: store"},
      {"games: a table of another shape", "games.sqlite3",
       [](const fs::path& p) { Sql(p, "CREATE TABLE account(id INTEGER PRIMARY KEY, name TEXT);"); }, true,
       "games: store"},
      {"games: a directory", "games.sqlite3", [](const fs::path& p) { fs::create_directory(p); }, true,
       "is unusable (it is not a regular file)"},
      {"games: an account that makes no sense", "games.sqlite3",
       [](const fs::path& p) {
         // The table has the right shape and just the row is wrong: SQLite keeps 'yes' as text in
         // an INTEGER column because it cannot be converted. The file is therefore mended in place
         // and not moved aside.
         Sql(p,
             "CREATE TABLE account(id INTEGER PRIMARY KEY CHECK (id = 1), player TEXT NOT NULL,"
             " agreed INTEGER NOT NULL); INSERT INTO account VALUES(1, 'Player', 'yes');");
       },
       false, "games: the local account"},
      {"social: a database header over garbage", "social.sqlite3",
       [](const fs::path& p) { Write(p, std::string("SQLite format 3\0", 16) + std::string(2000, '\x7f')); }, true,
       "social: store"},
      {"social: an account that makes no sense", "social.sqlite3",
       [](const fs::path& p) {
         Sql(p,
             "CREATE TABLE account(id INTEGER PRIMARY KEY CHECK (id = 1), member TEXT NOT NULL,"
             " agreed INTEGER NOT NULL, connected INTEGER NOT NULL, scopes TEXT NOT NULL);"
             " INSERT INTO account VALUES(1, '', 3, 1, 7);");
       },
       false, "social: the local account"},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    c.spoil(dir.path / c.file);
    // Capturing starts before the GameRun because the errors are logged while it is being
    // constructed.
    Log::Capture log;
    GameRun run(dir.path);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.logged));
    const bool games = std::string(c.file) == "games.sqlite3";
    const std::string aside = games ? Scorekeeper::movedAside() : SocialNetwork::movedAside();
    EXPECT_EQ(!aside.empty(), c.movedAside);
    if (c.movedAside) {
      EXPECT_TRUE(fs::exists(aside)) << "the old file is kept beside";
    }
    // A fresh account that works.
    if (games) {
      run.SignIn();
      run.play->SubmitScoreToLB(5);
      run.Settle();
      EXPECT_EQ(Scorekeeper::scores().size(), 1u);
    } else {
      EXPECT_FALSE(SocialNetwork::connected());
      run.fb->FBLogIn();
      run.Settle();
      run.Answer(true);
      EXPECT_TRUE(SocialNetwork::connected());
    }
  }
}

TEST_F(SocialServices, StoredTextIsBoundNeverSpliced) {
  Folder dir;
  auto r = eng::sdk::LocalStore::Open((dir.path / "t.sqlite3").string(), "CREATE TABLE t(v TEXT);", "SELECT v FROM t",
                                      "test");
  ASSERT_TRUE(r.store);
  // Were this pasted into the statement, its quote would end the literal and the rest would drop
  // the table, so the query below would find no row. Bound to the placeholder, it comes back
  // unchanged.
  const std::string evil = "x'); DROP TABLE t; --";
  EXPECT_TRUE(r.store->Run("INSERT INTO t(v) VALUES(?)", {evil}));
  auto rows = r.store->Query("SELECT v FROM t WHERE v = ?", {evil});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(eng::sdk::LocalStore::Text(rows[0][0]), evil);
}

}  // namespace
