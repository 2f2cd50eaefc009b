// The menu's page controller on the real menu scene: the buttons by game state, the page
// routines' delays, the auxiliary buttons, the lifecycle, and the services it can do without.
#include "menu/MenuHandler.h"

#include <gmock/gmock.h>

#include <vector>

#include "MenuSceneFixture.h"
#include "ads/AdManager.h"
#include "audio/AudioListener.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "menu/ButtonClickAnimation.h"
#include "menu/DailyBonusScript.h"
#include "menu/MenuAnimationHandler.h"
#include "prefs/Preferences.h"
#include "render/Camera.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/SoundsHandler.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

using SV = StaticVariables;

// What AdManager was asked to forward.
struct AdCalls {
  std::vector<PageType> pages;
  int leaderBoards = 0, achievements = 0;
  std::vector<std::string> urls;

  // Replaces four of the AdManager's outgoing links with recorders. The AdManager must exist
  // first, and since each link keeps a pointer to this object, the object must live as long as the
  // menu may call them. The ASSERT leaves only this function, not the test.
  void Attach() {
    ASSERT_NE(AdManager::instance, nullptr);
    AdServiceLinks& l = AdManager::instance->links;
    l.flurryPageEvent = [this](PageType p, int, int) { pages.push_back(p); };
    l.showLeaderBoards = [this] { ++leaderBoards; };
    l.showAchievements = [this] { ++achievements; };
    l.openURL = [this](const std::string& u) { urls.push_back(u); };
    // An address of its own, so that a MoreGames press has a page to open and can be counted in
    // urls.
    AdManager::instance->MoreGamesUrl = "https://example.com/developer";
  }
};

// A bridge whose social answers the test sets.
class ScriptedBridge : public ExternalInterfaceHandler {
 public:
  bool signedIn = true;
  bool rateDoneAfterRate = false;
  bool rated = false;
  // The rated flag changes before the base class handles the call, so a status asked for from then
  // on already gets the new answer. The callback is moved on and cannot be used here afterwards.
  void OnExternalCallFromGame(eBUTTON_CALL_STATE s, ExternalInterfaceCallBack cb) override {
    if (s == eBUTTON_CALL_STATE::Rate && rateDoneAfterRate) rated = true;
    ExternalInterfaceHandler::OnExternalCallFromGame(s, std::move(cb));
  }
  // Questions about other buttons get false without reaching the base class.
  bool getSocialButtonStatus(eBUTTON_CALL_STATE s) override {
    if (s == eBUTTON_CALL_STATE::SignIn) return signedIn;
    if (s == eBUTTON_CALL_STATE::Rate) return rated;
    return false;
  }
};

class MenuHandlerTest : public MenuSceneFixture {
 protected:
  // Puts the scripted bridge in place before the game starts. It is kept across loads so that the
  // scenes loaded afterwards do not remove it, and a test that installs one per round has to
  // destroy it itself. The check is an EXPECT since ASSERT cannot be used in a function that
  // returns a value.
  ScriptedBridge* InstallBridge() {
    eng::SceneObject* go = engine.CreateObject("ScriptedBridge");
    eng::KeepAcrossLoads(go);
    auto* b = go->AddComponent<ScriptedBridge>();
    EXPECT_EQ(ExternalInterfaceHandler::Instance(), b);
    return b;
  }
};

// ------------------------------------------------------------------ the buttons by game state

struct ButtonCase {
  eGameState state;
  const char* button;
  eGameState stateAfter;  // right after the press
  const char* logged;     // a line the press leads to within 1.6 s; null: none in particular
  const char* opens;      // the page open 1.6 s later ("" the pages as before), or "LoadingScene"
};

// Lets the test framework print a failing case as, for example, Menu/Play instead of its raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ButtonCase& c) {
  return os << eGameStateName(c.state) << "/" << c.button;
}

// Play on the main menu drops the state to None at once and has the upgrade page open 1.6 s later.
// A row that keeps its state, logs nothing and opens nothing can be a name that state ignores,
// such as Settings on the level selection, or one that acts through the ad links, such as LB,
// which the test counts.
const ButtonCase kButtonCases[] = {
    {eGameState::Menu, "Play", eGameState::None, nullptr, "upgrades"},
    {eGameState::Menu, "upgrade", eGameState::None, nullptr, "upgrades"},
    {eGameState::Menu, "LB", eGameState::Menu, nullptr, ""},
    {eGameState::Menu, "Ach", eGameState::Menu, nullptr, ""},
    {eGameState::Menu, "Settings", eGameState::None, nullptr, "settings"},
    {eGameState::Menu, "Free500", eGameState::Menu, "::CoinVideoAds", ""},
    {eGameState::Menu, "FreeCoins", eGameState::Menu, "::CoinVideoAds", ""},
    {eGameState::Menu, "MoreGames", eGameState::Menu, nullptr, ""},
    {eGameState::Menu, "Rate", eGameState::Menu, "::Rate", ""},
    {eGameState::Menu, "FreeGift", eGameState::Menu, "::GiftBox", ""},
    {eGameState::Menu, "DailyBonusClose", eGameState::Menu, nullptr, ""},
    {eGameState::Menu, "Back", eGameState::Menu, nullptr, ""},
    {eGameState::Menu, "Sounds", eGameState::Menu, nullptr, ""},
    {eGameState::LevelSelection, "Back", eGameState::None, nullptr, "upgrades"},
    {eGameState::LevelSelection, "Play", eGameState::None, nullptr, "LoadingScene"},
    {eGameState::LevelSelection, "Levels", eGameState::LevelSelection, nullptr, ""},
    {eGameState::LevelSelection, "Settings", eGameState::LevelSelection, nullptr, ""},
    {eGameState::Settings, "Free500", eGameState::Settings, "::CoinVideoAds", ""},
    {eGameState::Settings, "FreeCoins", eGameState::Settings, "::CoinVideoAds", ""},
    {eGameState::Settings, "SignIn", eGameState::Settings, "SIGN IN :: SUCCESS", ""},
    {eGameState::Settings, "MoreGames", eGameState::Settings, "::MoreGames", ""},
    {eGameState::Settings, "Back", eGameState::None, nullptr, "menu"},
    {eGameState::Settings, "FreeGift", eGameState::Settings, "::GiftBox", ""},
    {eGameState::Settings, "Sounds", eGameState::Settings, "Sound0", ""},
    {eGameState::Settings, "Play", eGameState::Settings, nullptr, ""},
    {eGameState::Upgrades, "Back", eGameState::None, nullptr, "menu"},
    {eGameState::Upgrades, "Play", eGameState::None, nullptr, "levelSelection"},
    {eGameState::Upgrades, "Rate", eGameState::Upgrades, nullptr, ""},
    {eGameState::None, "Play", eGameState::None, nullptr, ""},
    {eGameState::None, "Back", eGameState::None, nullptr, ""},
    {eGameState::GamePlay, "Play", eGameState::GamePlay, nullptr, ""},
};

class MenuButtonTable : public MenuHandlerTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MenuButtonTable, ActsOnlyOnTheNamesOfItsStateAndAlwaysPlaysTheSound) {
  const ButtonCase& c = GetParam();
  // The page of the state, reached as a player reaches it; None is the main menu's entry.
  StartGame();
  RunTo(0.1);
  // 0.1 s in, the main menu's entry is still running and the state is None; the other cases wait
  // for it to end.
  if (c.state != eGameState::None) RunUntilState(eGameState::Menu);
  // Level selection lies behind the upgrade page, so both take this first Play and only level
  // selection goes on to the second.
  if (c.state == eGameState::Upgrades || c.state == eGameState::LevelSelection) {
    Press("Play");
    RunUntilState(eGameState::Upgrades);
    RunTo(1.0);
  }
  if (c.state == eGameState::LevelSelection) {
    Press("Play");
    RunUntilState(eGameState::LevelSelection);
  }
  if (c.state == eGameState::Settings) {
    Press("Settings");
    RunUntilState(eGameState::Settings);
  }
  // GamePlay is set by hand, with the main menu still open, to show that its buttons then do
  // nothing but sound.
  if (c.state == eGameState::GamePlay) SV::mGameState = eGameState::GamePlay;
  ASSERT_EQ(SV::mGameState, c.state);

  AdCalls ads;
  ads.Attach();
  MenuHandler& m = menu();
  const std::pair<const char*, eng::SceneObject*> pages[] = {{"menu", m.obj_Menu},
                                                             {"upgrades", m.obj_Upgrades},
                                                             {"levelSelection", m.obj_LevelSelection},
                                                             {"settings", m.obj_Settings}};
  // Rows that open nothing are held against this snapshot, so a page that closed by mistake fails
  // as well as one that opened.
  std::vector<bool> before;
  for (auto [name, page] : pages) before.push_back(Open(page));
  // The presses that led here made sounds and log lines too. Clearing the one and starting the
  // capture now leaves only those of the press under test.
  services.audio->ClearPlayed();
  eng::Log::Capture log;
  const int soundBefore = SV::iSoundStatus();

  Press(c.button);
  EXPECT_EQ(SV::mGameState, c.stateAfter) << eGameStateName(SV::mGameState);
  EXPECT_EQ(ButtonSounds(), 1u);
  EXPECT_TRUE(log.Contains(std::string("state=") + std::string(eGameStateName(c.state)) + " button=" + c.button));

  const std::string opens = c.opens;
  if (opens == "LoadingScene") {
    // The load comes 0.25 s after the press: still the menu at 0.2, then frame by frame until the
    // scene changes or 0.4 passes. The tolerance of 0.03 is just under two frames of 1/60 s.
    RunTo(0.2);
    EXPECT_EQ(engine.activeScene().name, "MenuScene");
    while (Elapsed() < 0.4 && engine.activeScene().name == "MenuScene") Frames(1);
    EXPECT_EQ(engine.activeScene().name, "LoadingScene");
    EXPECT_NEAR(Elapsed(), 0.25, 0.03);
    // The page pointers used below belong to the scene just left, so the row ends here.
    return;
  }
  RunTo(1.6);
  if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  for (size_t i = 0; i < std::size(pages); ++i) {
    const bool expected = opens.empty() ? bool(before[i]) : opens == pages[i].first;
    EXPECT_EQ(Open(pages[i].second), expected) << pages[i].first;
  }
  EXPECT_EQ(ads.leaderBoards, std::string(c.button) == "LB" && c.state == eGameState::Menu ? 1 : 0);
  EXPECT_EQ(ads.achievements, std::string(c.button) == "Ach" && c.state == eGameState::Menu ? 1 : 0);
  const bool moreGames = std::string(c.button) == "MoreGames" &&
                         (c.state == eGameState::Menu || c.state == eGameState::Settings);
  EXPECT_EQ(ads.urls.size(), moreGames ? 1u : 0u);
  const bool toggles = std::string(c.button) == "Sounds" && c.state == eGameState::Settings;
  EXPECT_EQ(SV::iSoundStatus(), toggles ? 1 - soundBefore : soundBefore);
}

// No name function is given, so the tests are numbered by row, and the printed case tells which
// row failed.
INSTANTIATE_TEST_SUITE_P(ByState, MenuButtonTable, ::testing::ValuesIn(kButtonCases));

// ------------------------------------------------------------------ transitions and timings

TEST_F(MenuHandlerTest, PlayOnTheMainMenuOpensTheUpgradePageAfterItsDelays) {
  StartOnMainMenu();
  AdCalls ads;
  ads.Attach();
  MenuHandler& m = menu();
  Press("Play");
  // The upgrade page is reported at once, before its wait.
  ASSERT_EQ(ads.pages.size(), 1u);
  EXPECT_EQ(ads.pages[0], PageType::Upgrade);
  // The overlay covers the screen over about a quarter second: 0.12 / 0.25 is 0.48, well within
  // the bounds, and by 0.27 it is full.
  RunTo(0.12);
  EXPECT_GT(Overlay(), 0.3f);
  EXPECT_LT(Overlay(), 0.7f);
  RunTo(0.27);
  EXPECT_FLOAT_EQ(Overlay(), 1.f);
  // The pages change only under the full overlay. The old one closes at about 0.5 s and the new
  // one opens shortly after, so 0.52 falls in the gap where neither is open and the state is still
  // None.
  RunTo(0.45);
  EXPECT_TRUE(Open(m.obj_Menu));
  EXPECT_FALSE(Open(m.obj_Upgrades));
  RunTo(0.52);
  EXPECT_FALSE(Open(m.obj_Menu));
  EXPECT_FALSE(Open(m.obj_Upgrades));
  EXPECT_EQ(SV::mGameState, eGameState::None);
  RunTo(0.58);
  EXPECT_TRUE(Open(m.obj_Upgrades));
  EXPECT_EQ(SV::mGameState, eGameState::Upgrades);
  // The overlay clears over the next quarter second.
  RunTo(0.68);
  EXPECT_GT(Overlay(), 0.f);
  EXPECT_LT(Overlay(), 1.f);
  RunTo(0.83);
  EXPECT_FLOAT_EQ(Overlay(), 0.f);
}

// Nine tenths in the name is the time, 0.9 s after the press, at which the first button starts to
// grow. It is not a scale: until then the button is at exactly 0.
TEST_F(MenuHandlerTest, BackOnTheUpgradePageOpensTheMainMenuWhoseButtonsPopInFromNineTenths) {
  StartOnMainMenu();
  MenuHandler& m = menu();
  Press("Play");
  RunTo(0.7);
  ASSERT_EQ(SV::mGameState, eGameState::Upgrades);
  auto* anim = m.obj_Menu->GetComponent<MenuAnimationHandler>();
  ASSERT_FALSE(anim->ScaleObjs.empty());
  eng::SceneObject* first = anim->ScaleObjs.front();

  Press("Back");
  EXPECT_EQ(SV::mGameState, eGameState::None);
  RunTo(0.45);
  EXPECT_TRUE(Open(m.obj_Upgrades));
  RunTo(0.52);
  EXPECT_FALSE(Open(m.obj_Upgrades));
  EXPECT_FALSE(Open(m.obj_Menu));
  RunTo(0.62);
  EXPECT_TRUE(Open(m.obj_Menu));
  EXPECT_EQ(first->transform().localScale().x, 0.f);
  RunTo(0.88);
  EXPECT_EQ(first->transform().localScale().x, 0.f);
  RunTo(0.95);
  EXPECT_GT(first->transform().localScale().x, 0.f);
  // The buttons are growing but do not act until the entry ends and the state becomes Menu.
  EXPECT_EQ(SV::mGameState, eGameState::None);
  RunUntilState(eGameState::Menu);
}

TEST_F(MenuHandlerTest, PressesDuringATransitionOnlyPlayTheSound) {
  StartGame();
  // The main menu's entry animation is still running: its buttons do not act yet.
  RunTo(0.2);
  // Both conditions are needed for the press to mean anything: the page is visible, but its state
  // has not come yet.
  ASSERT_TRUE(Open(menu().obj_Menu));
  ASSERT_EQ(SV::mGameState, eGameState::None);
  services.audio->ClearPlayed();
  Press("Play");
  EXPECT_EQ(ButtonSounds(), 1u);
  // By 1.5 s the entry is over. The early press was dropped, not kept for later, so the upgrade
  // page has not opened.
  RunTo(1.5);
  EXPECT_FALSE(Open(menu().obj_Upgrades));
  ASSERT_EQ(SV::mGameState, eGameState::Menu);

  // During the way to the upgrade page, a second Play and a Settings press change nothing.
  AdCalls ads;
  ads.Attach();
  Press("Play");
  RunTo(0.2);
  // Called directly rather than through Press, so that the time keeps counting from the Play that
  // started the change.
  menu().OnButtonClick("Play");
  menu().OnButtonClick("Settings");
  // One Play during the entry, one Play that acted and these two calls make four, counted since
  // ClearPlayed.
  EXPECT_EQ(ButtonSounds(), 4u);
  RunTo(2.0);
  EXPECT_TRUE(Open(menu().obj_Upgrades));
  EXPECT_FALSE(Open(menu().obj_Settings));
  // A single report shows that the second Play did not start the page change again.
  EXPECT_EQ(ads.pages, std::vector<PageType>{PageType::Upgrade});
}

TEST_F(MenuHandlerTest, ThePagesReportThemselvesAndSetTheViewAndTheAuxiliaryButtons) {
  StartOnMainMenu();
  AdCalls ads;
  ads.Attach();
  MenuHandler& m = menu();
  auto* view = eng::FindFirst<CameraAspectRatioModifier>();
  ASSERT_NE(view, nullptr);
  auto* cam = view->GetComponent<eng::Camera>();
  const float base = view->_fOriginalFieldOfView;
  // With a base of 0 the doubled view would equal the plain one and the checks below would prove
  // nothing.
  ASSERT_GT(base, 0.f);
  eng::SceneObject* coins = m.obj_PlusButton->transform().parent() ? &m.obj_PlusButton->transform().parent()->sceneObject() : nullptr;
  ASSERT_NE(coins, nullptr);
  auto* punch = coins->GetComponent<ButtonClickAnimation>();
  ASSERT_NE(punch, nullptr);

  // One flag can stand for several objects: plus covers both plus buttons and the punch animation,
  // upgradebg also covers gunbg, and wideView means twice the original field of view.
  struct Expect {
    const char* page;
    bool plus, watchEarn, pagesbg, upgradebg, wideView;
  };
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.page);
    EXPECT_EQ(Open(m.obj_PlusButton), e.plus);
    EXPECT_EQ(Open(m.obj_PlusGemButton), e.plus);
    EXPECT_EQ(punch->enabled(), e.plus);
    EXPECT_EQ(Open(m.obj_WatchEarn), e.watchEarn);
    EXPECT_EQ(m.pagesbg->enabled(), e.pagesbg);
    EXPECT_EQ(m.upgradebg->enabled(), e.upgradebg);
    EXPECT_EQ(m.gunbg->enabled(), e.upgradebg);
    EXPECT_FLOAT_EQ(cam->fieldOfView, e.wideView ? 2.f * base : base);
  };
  check({"main menu", true, true, false, false, false});
  Press("Play");
  RunTo(1.0);
  check({"upgrade page", true, false, true, true, true});
  Press("Play");
  RunTo(1.0);
  ASSERT_EQ(SV::mGameState, eGameState::LevelSelection);
  check({"level selection", false, false, true, false, true});
  Press("Back");
  RunTo(1.0);
  Press("Back");
  RunUntilState(eGameState::Menu);
  // The same values as on the first visit, so leaving the wider pages puts the view and the
  // buttons back.
  check({"main menu again", true, true, false, false, false});
  Press("Settings");
  RunUntilState(eGameState::Settings);
  check({"settings", false, true, true, false, false});
  // Five presses give four reports: opening the settings adds none. The first main menu came
  // before the links were attached.
  const std::vector<PageType> reported{PageType::Upgrade, PageType::LvlSelection, PageType::Upgrade, PageType::Menu};
  EXPECT_EQ(ads.pages, reported);
}

// ------------------------------------------------------------------ lifecycle

TEST_F(MenuHandlerTest, NextLandsOnTheUpgradePageDirectlyWithTheMenuMusic) {
  // Must be set before the game starts, as the menu reads it on its way in and then clears it, so
  // that it counts for one entry only.
  SV::isShowGuns = true;
  AdCalls ads;
  StartGame();
  ads.Attach();
  RunTo(0.1);
  EXPECT_TRUE(Open(menu().obj_Upgrades));
  EXPECT_FALSE(Open(menu().obj_Menu));
  EXPECT_EQ(SV::mGameState, eGameState::Upgrades);
  EXPECT_FALSE(SV::isShowGuns);
  ASSERT_NE(SoundsHandler::Instance, nullptr);
  EXPECT_EQ(SoundsHandler::Instance->mState, eBGSoundSource::Menu);
  RunTo(2.0);
  EXPECT_FALSE(Open(menu().obj_Menu));
  EXPECT_TRUE(std::find(ads.pages.begin(), ads.pages.end(), PageType::Menu) == ads.pages.end());
}

TEST_F(MenuHandlerTest, EveryMenuLoadTurnsTheSoundOnAndCoversTheScreenUntilAPageShows) {
  SV::iSoundStatus(0);
  StartOnMainMenu();
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);

  // Turned off in the settings, then back to the menu scene as a mission's Home does.
  Press("Settings");
  RunUntilState(eGameState::Settings);
  Press("Sounds");
  RunTo(0.2);
  ASSERT_EQ(SV::iSoundStatus(), 0);
  EXPECT_EQ(menu().Sound_text->text, "Sound On");
  ASSERT_TRUE(engine.LoadScene("MenuScene"));
  Frames(1);
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.f);
  EXPECT_FLOAT_EQ(Overlay(), 1.f);
  // Loading a scene is not a press, so the clock is set back by hand.
  Mark();
  RunTo(0.5);
  EXPECT_FLOAT_EQ(Overlay(), 0.f);
}

TEST_F(MenuHandlerTest, TheRifleFiveGiftKeyIsWrittenOnlyWhenAbsent) {
  // The cast gives both entries of the list one type, without which the loop would not compile.
  // The null round stands for a store without the key.
  for (const char* stored : {static_cast<const char*>(nullptr), "true"}) {
    eng::Preferences::DeleteKey(SV::gun5unlocked);
    if (stored) eng::Preferences::SetString(SV::gun5unlocked, stored);
    OpenMenuSceneAlone();
    // The fallback differs from both expected words, so a key that was never written cannot pass
    // for false.
    EXPECT_EQ(eng::Preferences::GetString(SV::gun5unlocked, "absent"), stored ? stored : "false");
  }
}

TEST_F(MenuHandlerTest, WithoutTheOverlayOrTheSoundManagerThePagesStillWork) {
  // Opened without the start-up scene, the menu has neither of these two services, and each page
  // change below has to finish without them.
  OpenMenuSceneAlone();
  ASSERT_EQ(CommonUIHandler::Instance, nullptr);
  ASSERT_EQ(SoundsHandler::Instance, nullptr);
  RunUntilState(eGameState::Menu);
  Press("Play");
  RunTo(0.6);
  EXPECT_TRUE(Open(menu().obj_Upgrades));
  Press("Back");
  RunUntilState(eGameState::Menu);
  Press("Settings");
  RunUntilState(eGameState::Settings);
  // No toggle without a sound manager; the label is refreshed all the same.
  menu().Sound_text->text = "stale";
  Press("Sounds");
  RunTo(0.15);
  EXPECT_EQ(SV::iSoundStatus(), 1);
  EXPECT_EQ(menu().Sound_text->text, "Sound Off");
}

TEST_F(MenuHandlerTest, InstanceIsClearedWhenDisabledAndTakenBackWhenEnabled) {
  OpenMenuSceneAlone();
  MenuHandler* m = MenuHandler::Instance;
  m->sceneObject().SetActive(false);
  EXPECT_EQ(MenuHandler::Instance, nullptr);
  m->sceneObject().SetActive(true);
  EXPECT_EQ(MenuHandler::Instance, m);
}

// ------------------------------------------------------------------ the auxiliary buttons

TEST_F(MenuHandlerTest, TheRateButtonGoesHalfASecondAfterRateOnlyWhenTheBridgeSaysSo) {
  for (bool bridgeSaysRated : {true, false}) {
    SCOPED_TRACE(bridgeSaysRated);
    ScriptedBridge* bridge = InstallBridge();
    bridge->rateDoneAfterRate = bridgeSaysRated;
    StartOnMainMenu();
    ASSERT_TRUE(Open(menu().btn_Rate));
    Press("Rate");
    RunTo(0.45);
    // Checked on both sides of the half second: still there at 0.45, and at 0.55 gone only if the
    // bridge reports the rating done.
    EXPECT_TRUE(Open(menu().btn_Rate));
    RunTo(0.55);
    EXPECT_EQ(Open(menu().btn_Rate), !bridgeSaysRated);
    // The bridge survives scene loads, so it is removed, and a frame run, before the next round
    // installs its own.
    eng::Destroy(&bridge->sceneObject());
    Frames(1);
  }
}

TEST_F(MenuHandlerTest, TheSignInSpritesShowSignedOutWhenTheBridgeSaysSo) {
  ScriptedBridge* bridge = InstallBridge();
  StartOnMainMenu();
  Press("Settings");
  RunUntilState(eGameState::Settings);
  EXPECT_FALSE(Open(menu().spr_SignIn));
  EXPECT_TRUE(Open(menu().spr_SignOut));
  Press("Back");
  RunUntilState(eGameState::Menu);
  // The answer changes while the main menu is open, and the sprites follow at the next opening of
  // the settings.
  bridge->signedIn = false;
  Press("Settings");
  RunUntilState(eGameState::Settings);
  EXPECT_TRUE(Open(menu().spr_SignIn));
  EXPECT_FALSE(Open(menu().spr_SignOut));
}

TEST_F(MenuHandlerTest, TheSoundLabelNamesWhatTheToggleWillDo) {
  StartOnMainMenu();
  Press("Settings");
  RunUntilState(eGameState::Settings);
  ASSERT_NE(menu().Sound_text, nullptr);
  EXPECT_EQ(menu().Sound_text->text, "Sound Off");
  Press("Sounds");
  RunTo(0.05);
  EXPECT_EQ(SV::iSoundStatus(), 0);
  EXPECT_EQ(menu().Sound_text->text, "Sound Off");  // refreshed 0.1 s later
  RunTo(0.12);
  EXPECT_EQ(menu().Sound_text->text, "Sound On");
  Press("Sounds");
  RunTo(0.12);
  EXPECT_EQ(menu().Sound_text->text, "Sound Off");
}

TEST_F(MenuHandlerTest, TheCountersFollowTheStoredTotalsOnEveryPage) {
  SV::iTotalCoins(250);
  StartOnMainMenu();
  auto* coins = Control("MenuCanvas/Top/Coins/Value")->GetComponent<eng::ui::Text>();
  auto* gems = Control("MenuCanvas/Top/Gems/Value")->GetComponent<eng::ui::Text>();
  EXPECT_EQ(coins->text, "250");
  EXPECT_EQ(gems->text, "0");
  Press("Play");
  RunTo(1.0);
  // Written to the store without telling the menu; a single frame is enough for the counter to
  // follow.
  SV::iTotalCoins(1250);
  Frames(1);
  EXPECT_EQ(coins->text, "1250");
  EXPECT_EQ(gems->text, "0");
}

TEST_F(MenuHandlerTest, WatchAndEarnAsksForAThousandCoinVideo) {
  StartOnMainMenu();
  eng::Log::Capture log;
  menu().watchandearn();
  EXPECT_EQ(AdManager::instance->VideoRewardCoins, 1000);
  EXPECT_EQ(AdManager::instance->VideoRewardType, RewardType::Coins);
  EXPECT_TRUE(log.Contains("ShowRewardVideo"));
}

TEST_F(MenuHandlerTest, TermsAndPrivacyOpenTheirConfiguredPagesOrSayNoneIsSet) {
  StartOnMainMenu();
  AdCalls ads;
  ads.Attach();
  eng::Log::Capture log;
  menu().Termsbuttonclicked();
  menu().Privacypolicyclicked();
  // The first round uses the addresses already configured, the second empty ones, which open
  // nothing and log a warning, and the third a pair set here, which shows that the address is read
  // at each press.
  EXPECT_EQ(ads.urls, (std::vector<std::string>{"https://sniperstrike.city/terms", "https://sniperstrike.city/privacy"}));
  ads.urls.clear();
  AdManager::instance->Termofserviceurl.clear();
  AdManager::instance->Privacypolicyurl.clear();
  menu().Termsbuttonclicked();
  menu().Privacypolicyclicked();
  EXPECT_TRUE(ads.urls.empty());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no terms of service page is configured"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no privacy policy page is configured"));
  AdManager::instance->Termofserviceurl = "https://example.com/terms";
  AdManager::instance->Privacypolicyurl = "https://example.com/privacy";
  menu().Termsbuttonclicked();
  menu().Privacypolicyclicked();
  EXPECT_EQ(ads.urls, (std::vector<std::string>{"https://example.com/terms", "https://example.com/privacy"}));
  EXPECT_TRUE(log.Contains("Termsofservice button click url=https://example.com/terms"));
  EXPECT_TRUE(log.Contains("privacypolicy button click url=https://example.com/privacy"));
}

// ------------------------------------------------------------------ the daily bonus pop-up

TEST_F(MenuHandlerTest, TheDailyBonusOpensOneSecondAfterTheMainMenuOnlyWhenAvailableAndUnclaimed) {
  struct Case {
    bool available;
    int claimed;
    bool opens;
  };
  const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + " " + std::to_string(c.claimed));
    // Each case gets a fresh scene, so that a page or pop-up left open by one does not reach the
    // next.
    ASSERT_TRUE(engine.LoadScene("MenuScene"));
    Frames(1);
    // The scene has evaluated the bonus against today; the case overrides it before the check.
    DailyBonusScript::isDailyBonusAvaliable = c.available;
    DailyBonusScript::i_DailyBonusClaimedState(c.claimed);
    Mark();
    // The main menu opens a frame after the scene starts.
    RunTo(0.95);
    // 0.95 and 1.1 lie on either side of the one-second delay, with room for the frame the main
    // menu takes to open.
    EXPECT_FALSE(Open(menu().obj_DailyBonus));
    RunTo(1.1);
    EXPECT_EQ(Open(menu().obj_DailyBonus), c.opens);
    if (!c.opens) continue;
    RunTo(2.0);  // both entries over
    ASSERT_EQ(SV::mGameState, eGameState::Menu);
    // Closing it keeps the main menu's state, so its buttons work during the close.
    Press("DailyBonusClose");
    EXPECT_EQ(SV::mGameState, eGameState::Menu);
    RunTo(0.3);
    EXPECT_TRUE(Open(menu().obj_DailyBonus));
    // Pressed while the pop-up is still closing: the page change starts at once, and the close
    // still runs to its end.
    Press("Settings");
    EXPECT_EQ(SV::mGameState, eGameState::None);
    RunTo(0.6);
    EXPECT_FALSE(Open(menu().obj_DailyBonus));
  }
}

}  // namespace
