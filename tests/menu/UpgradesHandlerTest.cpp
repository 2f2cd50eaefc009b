#include "menu/UpgradesHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "UpgradeTestSupport.h"
#include "bridge/NativeBridge.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "prefs/Preferences.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "scenes/ScenePieces.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

namespace {

using SV = StaticVariables;
using eng::Preferences;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using upgrade_test::VideoNetworks;

// An angle in degrees, within (-180, 180].
float Wrap(float a) {
  // fmod keeps the sign of its input and leaves a value strictly between -360 and 360, so one
  // correction either way is enough. An angle of 350 becomes -10, and -180 becomes 180.
  a = std::fmod(a, 360.f);
  if (a > 180.f) a -= 360.f;
  if (a <= -180.f) a += 360.f;
  return a;
}

// Builds the unlock string as the store keeps it: 30 characters, with rifle n at index n - 1. {1,
// 3} gives "101" followed by 27 zeros. The numbers must lie in 1 to 30, since the index is not
// checked.
std::string Unlocked(std::initializer_list<int> rifles) {
  std::string s(30, '0');
  for (int n : rifles) s[size_t(n - 1)] = '1';
  return s;
}

// Holds the page and the pieces around it. The pointers stay null until BuildPage() has run, so a
// test calls that before using h, camera or Control().
class UpgradesHandlerTest : public MenuFixture {
 protected:
  // The menu's canvas and 3D view with the upgrade page; the page is closed until Open().
  void BuildPage(bool withCommonUI = true) {
    // The stats are read from CommonUIHandler, so the records have to be there before the page
    // opens. Passing false leaves them out for the test that needs a page without records.
    if (withCommonUI) upgrade_test::MakeCommonUI(engine);
    Build([&] {
      canvas = upgrade_test::MakeCanvas("MenuCanvas");
      world = engine.CreateObject("World");
      camera = upgrade_test::MakeMenuCamera(*world, 1280.f / 720.f);
      // The page hands Play and Back to this callback instead of acting on them itself. Here the
      // names are just collected in the order pressed.
      page = scenes::BuildUpgradePage(*canvas, *world, [this](const std::string& n) { menuButtons.push_back(n); });
    });
    h = page.page->GetComponent<UpgradesHandler>();
  }
  // Runs a single frame after switching the page on, so a test sees the pop-in animation near its
  // beginning and has to wait if it wants the rifle at full size.
  void Open() {
    page.page->SetActive(true);
    Frames(1);
  }
  // The store of a player who owns `rifles` (the selection is `selected`) and has `coins`.
  void Player(std::initializer_list<int> rifles, int selected, int coins = 0) {
    // The setters write to the store and not to the page, so a page already open does not take up
    // a new selection from here until it is opened again.
    SV::strUnlockedGun(Unlocked(rifles));
    SV::iSelectedGun(selected);
    SV::iTotalCoins(coins);
  }
  // Gives null for an unknown name, which Shown() reads as not shown. Tests that go on to fetch a
  // Button from the result rely on the control being there.
  SceneObject* Control(const std::string& name) const {
    eng::Transform* t = page.page->transform().Find(name);
    return t ? &t->sceneObject() : nullptr;
  }
  bool Shown(SceneObject* go) const { return go && go->activeInTree(); }
  // Rifles are numbered from 1 and the model list from 0, so rifle 30 is at index 29.
  SceneObject* Model(int n) const { return h->_Guns[size_t(n - 1)].get(); }
  // Comparing the whole list with {n} proves two things at once: model n is visible and no other
  // model is.
  std::vector<int> ModelsShown() const {
    std::vector<int> out;
    for (int n = 1; n <= 30; ++n)
      if (Model(n)->activeInTree()) out.push_back(n);
    return out;
  }
  // Walks there one arrow press at a time, so every owned rifle passed on the way becomes the
  // stored selection. n must be within 1 to 30: the arrows stop at the ends of the row, and the
  // loop would not finish for a number beyond them.
  void ShowRifle(int n) {
    while (h->iSelectedGun < n) h->OnNextClick();
    while (h->iSelectedGun > n) h->OnPrevClick();
  }

  SceneObject* canvas = nullptr;
  SceneObject* world = nullptr;
  eng::Camera* camera = nullptr;
  scenes::UpgradePage page;
  // Also tells whether the page has been built yet; the bad-store test builds it when this is
  // still null.
  UpgradesHandler* h = nullptr;
  std::vector<std::string> menuButtons;
};

// --- Prices

TEST_F(UpgradesHandlerTest, PricesFollowTheFiveRangesWithTheLaterRangeWinningTheOverlap) {
  // Rifle 1 matches no range and leaves the price as it was (-7 here).
  const std::array<int32_t, 30> expected = {
      -7,     4140,   6210,   8280,   10350,  12420,  21420,  24480,  27540,  30600,
      59400,  64800,  70200,  75600,  81000,  172800, 183600, 194400, 205200, 250200,
      262710, 275220, 287730, 300240, 312750, 325260, 337770, 350280, 362790, 375300};
  // The price is the rifle number times the rate of its range: 2070 for rifles 2 to 6, 3060 for 7
  // to 10, 5400 for 11 to 15, 10800 for 16 to 19 and 12510 from 20 on. Rifle 7, for example, costs
  // 7 x 3060 = 21420. The second argument is what comes back when no range matches.
  for (int n = 1; n <= 30; ++n) EXPECT_EQ(UpgradesHandler::PriceOf(n, -7), expected[size_t(n - 1)]) << "rifle " << n;
  // These three stand around the overlap. Rifle 20 costs 20 x 12510 = 250200, not the 216000 that
  // the rate of rifle 19 would give.
  EXPECT_EQ(UpgradesHandler::PriceOf(19, 0), 19 * 10800);
  EXPECT_EQ(UpgradesHandler::PriceOf(20, 0), 20 * 12510);
  EXPECT_EQ(UpgradesHandler::PriceOf(21, 0), 21 * 12510);

  // The page shows the price of the rifle on show.
  Player({1}, 1);
  BuildPage();
  Open();
  // With rifle 1 alone owned, all three are locked, so the buy button has to be up beside the
  // price.
  for (int n : {19, 20, 21}) {
    ShowRifle(n);
    EXPECT_EQ(h->txt_Cost->text, std::to_string(expected[size_t(n - 1)])) << "rifle " << n;
    EXPECT_TRUE(Shown(h->obj_Buy));
  }
}

// --- Showing and browsing

TEST_F(UpgradesHandlerTest, OpeningShowsTheStoredRifleAloneAndPopsItInToThePageScale) {
  Player({1, 2, 5}, 5);
  BuildPage();
  Open();
  EXPECT_EQ(h->iSelectedGun, 5);
  EXPECT_EQ(ModelsShown(), std::vector<int>{5});
  // One frame into the pop-in the model is still well below its final size, which shows that it
  // starts small instead of appearing at full scale.
  EXPECT_LT(Model(5)->transform().localScale().x, 0.3f * UpgradesHandler::kModelScale);
  // Ease-out-back passes the mark before it settles on it at 0.5 s.
  float most = 0.f;
  // Each frame is sampled because the overshoot lies in the middle of the animation; the end value
  // alone would look the same without it.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    most = std::max(most, Model(5)->transform().localScale().x);
  }
  EXPECT_GT(most, UpgradesHandler::kModelScale);
  EXPECT_FLOAT_EQ(Model(5)->transform().localScale().x, UpgradesHandler::kModelScale);
  EXPECT_FLOAT_EQ(Model(5)->transform().localScale().z, UpgradesHandler::kModelScale);

  // Browsing hides the model shown before, even half way through its pop-in.
  h->OnNextClick();
  // 0.2 s is less than the 0.5 s pop-in, so rifle 6 is hidden while its animation is still
  // running. Rifle 7 must then be alone and still reach full size.
  Seconds(0.2);
  h->OnNextClick();
  EXPECT_EQ(ModelsShown(), std::vector<int>{7});
  Seconds(0.6);
  EXPECT_FLOAT_EQ(Model(7)->transform().localScale().x, UpgradesHandler::kModelScale);
}

// Separates the rifle on show from the stored selection. From rifle 2 a press on Next shows locked
// rifle 3 but leaves 2 stored; the next press reaches owned rifle 4 and stores 4.
TEST_F(UpgradesHandlerTest, BrowsingSelectsEveryOwnedRifleShownAndKeepsTheLastOneOverLockedOnes) {
  Player({1, 2, 4}, 1);
  BuildPage();
  Open();
  struct Step {
    const char* press;
    int shown;
    int stored;
    bool owned;
  };
  // Goes out to locked rifle 5 and back to 1, so locked rifle 3 is reached from both sides: the
  // stored rifle is 2 on the way up and 4 on the way down.
  const Step steps[] = {
      {"Next", 2, 2, true}, {"Next", 3, 2, false}, {"Next", 4, 4, true}, {"Next", 5, 4, false},
      {"Prev", 4, 4, true}, {"Prev", 3, 4, false}, {"Prev", 2, 2, true}, {"Prev", 1, 1, true},
  };
  for (const Step& s : steps) {
    // Uses the name-based entry point, while other tests call OnNextClick() and OnPrevClick()
    // directly, so both ways of browsing are covered.
    h->OnButtonClick(s.press);
    SCOPED_TRACE(std::string(s.press) + " to rifle " + std::to_string(s.shown));
    EXPECT_EQ(h->iSelectedGun, s.shown);
    EXPECT_EQ(SV::iSelectedGun(), s.stored);
    EXPECT_EQ(Shown(h->obj_Play), s.owned);
    EXPECT_EQ(Shown(h->obj_Select), s.owned);
    EXPECT_EQ(Shown(h->obj_Buy), !s.owned);
    // Browsing alone does not bring up the share button, whether the rifle is owned or locked.
    EXPECT_FALSE(Shown(h->obj_sharetounlock));
  }
  // Other names do nothing but the sound.
  h->OnButtonClick("Buy");
  EXPECT_EQ(h->iSelectedGun, 1);
}

TEST_F(UpgradesHandlerTest, TheArrowsGiveWayAtTheEndsOfTheRow) {
  Player({1}, 1);
  BuildPage();
  Open();
  EXPECT_FALSE(Shown(h->Obj_Prev));
  EXPECT_TRUE(Shown(h->obj_Next));
  // Calls the handler although its arrow is hidden: the end of the row must hold by itself and not
  // depend on the button being out of reach.
  h->OnPrevClick();
  EXPECT_EQ(h->iSelectedGun, 1);
  h->OnNextClick();
  EXPECT_TRUE(Shown(h->Obj_Prev));
  EXPECT_TRUE(Shown(h->obj_Next));
  ShowRifle(30);
  EXPECT_TRUE(Shown(h->Obj_Prev));
  EXPECT_FALSE(Shown(h->obj_Next));
  h->OnNextClick();
  EXPECT_EQ(h->iSelectedGun, 30);
  EXPECT_EQ(ModelsShown(), std::vector<int>{30});

  // The on-screen arrows press through the page's buttons.
  Control("Prev")->GetComponent<eng::ui::Button>()->Press();
  // The press goes through the Button component, which proves that the control is wired to the
  // handler: 30 becomes 29.
  EXPECT_EQ(h->iSelectedGun, 29);
}

// --- Buying

TEST_F(UpgradesHandlerTest, BuyingWithExactlyThePriceLeavesNothingAndUnlocksAtOnce) {
  // The coins match the price of rifle 3 exactly, 3 x 2070 = 6210, so a balance equal to the price
  // has to be enough and zero has to remain.
  Player({1, 2}, 2, 6210);
  BuildPage();
  Open();
  h->OnNextClick();
  ASSERT_EQ(h->iSelectedGun, 3);
  EXPECT_EQ(h->txt_Cost->text, "6210");
  Control("Buy")->GetComponent<eng::ui::Button>()->Press();
  EXPECT_EQ(SV::iTotalCoins(), 0);
  EXPECT_TRUE(SV::IsGunUnlocked(3));
  EXPECT_EQ(SV::strUnlockedGun(), Unlocked({1, 2, 3}));
  // Buying also selects. The stored rifle was 2 while 3 was still locked, and it moves to 3 with
  // the purchase, without another arrow press.
  EXPECT_EQ(SV::iSelectedGun(), 3);
  EXPECT_FALSE(Shown(h->obj_Buy));
  EXPECT_TRUE(Shown(h->obj_Play));
  EXPECT_TRUE(Shown(h->obj_Select));

  // A second press on an owned rifle spends nothing.
  SV::iTotalCoins(10000);
  h->OnBuyClick();
  EXPECT_EQ(SV::iTotalCoins(), 10000);
}

TEST_F(UpgradesHandlerTest, BuyingWithOneCoinTooFewChangesNothing) {
  // One coin below the price of rifle 9, the closest balance that must still be refused.
  Player({1}, 1, 27539);
  BuildPage();
  Open();
  ShowRifle(9);  // 9 x 3060 = 27540
  h->OnBuyClick();
  EXPECT_EQ(SV::iTotalCoins(), 27539);
  EXPECT_EQ(SV::strUnlockedGun(), Unlocked({1}));
  // Rifles 2 to 9 are locked, so walking past them stored nothing and the selection is still the
  // one the player began with.
  EXPECT_EQ(SV::iSelectedGun(), 1);
  EXPECT_TRUE(Shown(h->obj_Buy));
}

// --- Stats

TEST_F(UpgradesHandlerTest, ZoomShowsInItsShortestDecimalForm) {
  // The figure is kept in hundredths and trailing zeros are dropped after the point: 250 gives
  // "2.5" and 300 gives "3". Zeros that carry value stay, as in 5 giving "0.05" and 1000 giving
  // "10", and a minus sign is kept.
  const std::pair<int, const char*> cases[] = {{250, "2.5"}, {300, "3"},  {201, "2.01"}, {419, "4.19"},
                                               {5, "0.05"},   {0, "0"},    {1000, "10"},  {-150, "-1.5"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(UpgradesHandler::ShortDecimal(v), text) << v;
}

TEST_F(UpgradesHandlerTest, FiguresAndBarsComeFromTheRifleRecords) {
  Player({1}, 1);
  BuildPage();
  Open();
  const std::vector<GunDetails>& all = CommonUIHandler::Instance->_gunDetails;
  // The first, a middle and the last rifle, so that an index off by one in the records would show
  // at either end of the row.
  for (int n : {1, 10, 30}) {
    ShowRifle(n);
    SCOPED_TRACE("rifle " + std::to_string(n));
    const GunDetails& d = all[size_t(n - 1)];
    EXPECT_EQ(h->txt_Name->text, d.Name);
    EXPECT_EQ(h->txt_Accuracy->text, std::to_string(d._iAccuracy) + "%");
    EXPECT_EQ(h->txt_FireRate->text, std::to_string(d._iFireRate) + "%");
    EXPECT_EQ(h->txt_Reloadtime->text, std::to_string(d._iReloadtime) + "%");
    EXPECT_EQ(h->txt_BulletCount->text, std::to_string(d._iBulletCount));
    EXPECT_EQ(h->txt_Zoom->text, UpgradesHandler::ShortDecimal(d._iZoom));
    EXPECT_FLOAT_EQ(h->_Accuracy->fillAmount(), d._iAccuracy / 100.f);
    EXPECT_FLOAT_EQ(h->_FireRate->fillAmount(), d._iFireRate / 100.f);
    EXPECT_FLOAT_EQ(h->_Reloadtime->fillAmount(), d._iReloadtime / 100.f);
    // Bullets and zoom are not percentages, so their bars have full marks of their own, 23 and
    // 475. A zoom of 250 fills 250 / 475, a little over half of the bar.
    EXPECT_FLOAT_EQ(h->_BulletCount->fillAmount(), d._iBulletCount / 23.f);
    EXPECT_FLOAT_EQ(h->_Zoom->fillAmount(), d._iZoom / 475.f);
    // Searches for the damage figure inside the text instead of comparing the whole, so other
    // wording in the info text may change freely. The damage table is zero-based like the records.
    EXPECT_NE(h->txt_Info->text.find("DAMAGE " + std::to_string(SV::_bullethitValues[size_t(n - 1)])),
              std::string::npos);
  }
  // Index 9 is rifle 10. Pinning its record to 250 ties the "2.5" below to a known input instead
  // of to the formatter's own output.
  EXPECT_EQ(all[9]._iZoom, 250);
  ShowRifle(10);
  EXPECT_EQ(h->txt_Zoom->text, "2.5");
}

TEST_F(UpgradesHandlerTest, TheRifleRecordsTellEveryRifleApartAndGrowWithTheRifle) {
  const std::vector<GunDetails> d = scenes::GunDetailsFromRifles(upgrade_test::Rifles());
  ASSERT_EQ(d.size(), 30u);
  std::set<std::string> names;
  // A set drops duplicates, so it reaches 30 entries only if no two rifles share all five figures.
  std::set<std::array<int32_t, 5>> figures;
  for (size_t i = 0; i < d.size(); ++i) {
    names.insert(d[i].Name);
    figures.insert({d[i]._iAccuracy, d[i]._iFireRate, d[i]._iReloadtime, d[i]._iBulletCount, d[i]._iZoom});
    for (int32_t v : {d[i]._iAccuracy, d[i]._iFireRate, d[i]._iReloadtime}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 100);
    }
    // 23 and 475 are the full marks of the bullet and zoom bars; a record above them would ask for
    // a fill of more than 1.
    EXPECT_LE(d[i]._iBulletCount, 23);
    EXPECT_LE(d[i]._iZoom, 475);
    // The first rifle has none before it to compare with, and i - 1 would wrap around at zero.
    if (i == 0) continue;
    // A later rifle is never worse at anything.
    EXPECT_GE(d[i]._iAccuracy, d[i - 1]._iAccuracy) << i + 1;
    EXPECT_GE(d[i]._iFireRate, d[i - 1]._iFireRate) << i + 1;
    EXPECT_GE(d[i]._iReloadtime, d[i - 1]._iReloadtime) << i + 1;
    EXPECT_GE(d[i]._iBulletCount, d[i - 1]._iBulletCount) << i + 1;
    // Zoom must rise strictly where the other figures may stay level, so there is at least one
    // figure in which each rifle beats the one before.
    EXPECT_GT(d[i]._iZoom, d[i - 1]._iZoom) << i + 1;
  }
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(figures.size(), 30u);
}

TEST_F(UpgradesHandlerTest, WithoutTheRifleRecordsTheStatsKeepWhatTheyShowed) {
  Player({1}, 1);
  BuildPage(false);
  // A marker written before the page opens. If the refresh cleared or filled the name without
  // records, the marker would be gone.
  h->txt_Name->text = "before";
  Open();
  EXPECT_EQ(h->txt_Name->text, "before");
  EXPECT_EQ(h->txt_Zoom->text, "");
  // The missing records stop the stats alone; the controls still follow what the player owns.
  EXPECT_TRUE(Shown(h->obj_Play));
}

// --- Videos

TEST_F(UpgradesHandlerTest, TheFifthVideoUnlocksRifleThreeButOnlyCountsForRifleFour) {
  VideoNetworks net;
  upgrade_test::MakeAdManager(engine, &net);
  Player({1}, 1);
  BuildPage();
  Open();
  struct Case {
    int rifle;
    bool unlocks;
  };
  // Rifle 3 comes first and ends up owned. Rifle 4 then starts its own count from nothing, because
  // the counter's key carries the rifle number.
  for (const Case& c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE("rifle " + std::to_string(c.rifle));
    ShowRifle(c.rifle);
    // Four of the five videos needed, so the page has to show one left and the rifle has to stay
    // locked.
    for (int i = 1; i <= 4; ++i) h->OnWatchVideo();
    EXPECT_FALSE(SV::IsGunUnlocked(c.rifle));
    EXPECT_TRUE(Shown(h->obj_WatchVideo));
    EXPECT_EQ(h->txt_VideoCount->text, "1");
    h->OnWatchVideo();
    EXPECT_EQ(Preferences::GetInt("VideoForGun_" + std::to_string(c.rifle)), 5);
    EXPECT_EQ(SV::IsGunUnlocked(c.rifle), c.unlocks);
    EXPECT_EQ(h->txt_VideoCount->text, "0");
  }
  // Five videos for each of the two rifles. The final unlock string holds 1 and 3, so the five
  // spent on rifle 4 did not open it.
  EXPECT_EQ(net.shown, 10);
  EXPECT_EQ(SV::strUnlockedGun(), Unlocked({1, 3}));
}

TEST_F(UpgradesHandlerTest, ThePagesVideoButtonOffersRifleThreeAndRefreshesThePage) {
  VideoNetworks net;
  upgrade_test::MakeAdManager(engine, &net);
  Player({1}, 1);
  BuildPage();
  Open();
  ShowRifle(4);
  EXPECT_FALSE(Shown(h->obj_WatchVideo));  // no other rifle can be had by videos
  ShowRifle(3);
  ASSERT_TRUE(Shown(h->obj_WatchVideo));
  EXPECT_EQ(h->txt_VideoCount->text, "5");

  eng::Log::Capture log;
  auto* watch = Control("WatchVideo")->GetComponent<eng::ui::Button>();
  // Four presses leave 5 - 4 = 1 on the page, and the log gives the rifle and the videos counted
  // so far.
  for (int i = 1; i <= 4; ++i) watch->Press();
  EXPECT_EQ(h->txt_VideoCount->text, "1");
  EXPECT_TRUE(Shown(h->obj_Buy));
  EXPECT_TRUE(log.Contains("SELECTED GUN ::3::VIDEO::4"));
  watch->Press();
  EXPECT_TRUE(log.Contains("SELECTED GUN ::3::VIDEO::5"));
  EXPECT_TRUE(SV::IsGunUnlocked(3));
  EXPECT_FALSE(Shown(h->obj_WatchVideo));
  EXPECT_TRUE(Shown(h->obj_Play));
  // An unlock by video selects the rifle as a purchase does; until the fifth video the stored
  // selection was still rifle 1.
  EXPECT_EQ(SV::iSelectedGun(), 3);
}

TEST_F(UpgradesHandlerTest, AVideoNotWatchedToTheEndOrWithoutAnAdManagerChangesNothing) {
  Player({1}, 1);
  BuildPage();
  Open();
  ShowRifle(3);
  h->OnWatchVideo();  // no AdManager
  // Both video entry points are tried in each of the three situations, since neither may count a
  // video that was not watched.
  h->OnVideoWatchSuccess();
  EXPECT_FALSE(Preferences::HasKey("VideoForGun_3"));

  upgrade_test::MakeAdManager(engine, nullptr);  // no network: every video ends as not watched
  h->OnWatchVideo();
  h->OnVideoWatchSuccess();
  VideoNetworks net;
  net.watchToEnd = false;
  // Swaps the network on the running AdManager, so the case of a video that is shown but cut short
  // follows directly on the case without a network.
  AdManager::instance->networks = &net;
  h->OnWatchVideo();
  h->OnVideoWatchSuccess();
  // Videos did come up during the last two calls, so the unchanged count below is due to their not
  // being watched to the end and not to nothing having been shown.
  EXPECT_EQ(net.shown, 2);
  EXPECT_FALSE(Preferences::HasKey("VideoForGun_3"));
  EXPECT_EQ(h->txt_VideoCount->text, "5");
  EXPECT_FALSE(SV::IsGunUnlocked(3));
}

// --- Sharing

TEST_F(UpgradesHandlerTest, SharingUnlocksTheShownRifleASecondLater) {
  upgrade_test::MakeAdManager(engine, nullptr);
  // The plug-in's share sheet: the reason Sharing (2).
  struct SharePlugIn : eng::bridge::NativeClass {
    std::vector<std::string> calls;
    // Notes the method name with its first argument as text, "shareIt 2" for example, and returns
    // an empty value. An empty argument list leaves just the name and a space.
    eng::bridge::Value CallStatic(std::string_view method, const eng::bridge::Arguments& args) override {
      calls.push_back(std::string(method) + " " + (args.empty() ? "" : eng::bridge::ValueText(args[0])));
      return {};
    }
  };
  auto plugIn = std::make_shared<SharePlugIn>();
  // Registered before the share is asked for, so the call lands here. The test keeps its own
  // shared pointer to read the calls afterwards.
  eng::bridge::NativeBridge::Get().RegisterClass(AdManager::kPlugInClass, plugIn);
  Player({1}, 1);
  BuildPage();
  Open();
  ShowRifle(6);
  // Browsing leaves this button hidden, so the test raises it by hand; otherwise its being hidden
  // after the unlock would prove nothing.
  h->obj_sharetounlock->SetActive(true);
  h->Sharetounlock();
  EXPECT_EQ(plugIn->calls, std::vector<std::string>{"shareIt 2"});
  // The two waits close in on the one-second delay: still locked at 0.9 s, unlocked by 1.1 s.
  Seconds(0.9);
  EXPECT_FALSE(SV::IsGunUnlocked(6));
  Seconds(0.2);
  EXPECT_TRUE(SV::IsGunUnlocked(6));
  EXPECT_FALSE(Shown(h->obj_sharetounlock));
  EXPECT_TRUE(Shown(h->obj_Play));
  EXPECT_EQ(SV::iSelectedGun(), 6);
}

// --- Turning the rifle

TEST_F(UpgradesHandlerTest, DraggingTiltsAndTurnsTheRifleWithTheControlsFadedOut) {
  Player({1}, 1);
  BuildPage();
  Open();
  // The drag turns the parent of all the models and not the model on show, so its angles are the
  // ones to check.
  eng::Transform& holder = h->_GunsParent->transform();
  const Vec2 centre = eng::ui::RectOf(*Control("DragArea")).screenCenter();

  services.ui->PointerDown(eng::ui::kDriverPointer, centre);
  // The tilt is there as soon as the pointer goes down, before any movement. Wrap() is needed
  // because -10 degrees may be reported as 350.
  EXPECT_NEAR(Wrap(holder.eulerAngles().z), -10.f, 0.01f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(h->_baseGroup->alpha, 0.f);
  // A drag begins past the threshold; from then on each pixel right turns the rifle half a degree.
  services.ui->PointerMove(eng::ui::kDriverPointer, centre + Vec2(30.f, 0.f));
  // Taken after the first move, which serves to pass the drag threshold. The 20 pixels from 30 to
  // 50 are then measured by themselves: 20 x 0.5 = 10 degrees.
  const Vec3 forward0 = holder.forward();
  services.ui->PointerMove(eng::ui::kDriverPointer, centre + Vec2(50.f, 0.f));
  const Vec3 forward1 = holder.forward();
  // The heading comes from the forward vector because the Euler angles also carry the tilt. The
  // negative sign means that a drag to the right lowers the heading.
  const float turned = glm::degrees(std::atan2(forward1.x, forward1.z) - std::atan2(forward0.x, forward0.z));
  EXPECT_NEAR(turned, -10.f, 0.05f);
  EXPECT_NEAR(holder.position().x, scenes::kUpgradeGunsPosition.x, 1e-4f);  // about itself

  services.ui->PointerUp(eng::ui::kDriverPointer, centre + Vec2(50.f, 0.f));
  // The controls are back after 0.4 s; the rifle is given 0.2 s more to settle at zero on all
  // three axes.
  Seconds(0.4);
  EXPECT_FLOAT_EQ(h->_baseGroup->alpha, 1.f);
  Seconds(0.2);
  const Vec3 e = holder.eulerAngles();
  for (float a : {e.x, e.y, e.z}) EXPECT_NEAR(Wrap(a), 0.f, 0.01f);
}

TEST_F(UpgradesHandlerTest, ClosingThePageHidesTheRifleAndMidDragReopensClean) {
  Player({1}, 1);
  BuildPage();
  EXPECT_FALSE(h->_GunsParent->activeInTree());
  Open();
  EXPECT_TRUE(h->_GunsParent->activeInTree());
  // Starts a touch that is never released and waits until the controls have faded, so the page is
  // closed with the rifle tilted and the controls invisible.
  h->OnPointerEnter({600.f, 400.f});
  Seconds(0.3);
  page.page->SetActive(false);
  Frames(1);
  EXPECT_FALSE(h->_GunsParent->activeInTree());
  Open();
  // Opening must undo what the broken-off drag left behind: full alpha and no tilt, although no
  // pointer-up ever came.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(h->_baseGroup->alpha, 1.f);
  EXPECT_NEAR(Wrap(h->_GunsParent->transform().eulerAngles().z), 0.f, 0.01f);
}

// --- The 3D models

TEST_F(UpgradesHandlerTest, EveryRifleHasTheMissionsOwnModelAndNoTwoAreAlike) {
  BuildPage();
  ASSERT_EQ(h->_Guns.size(), 30u);
  std::set<const eng::Mesh*> barrels;
  std::set<std::array<float, 2>> sizes;
  for (int n = 1; n <= 30; ++n) {
    SCOPED_TRACE("rifle " + std::to_string(n));
    // The same builder that makes the mission's rifle is the reference, so a change to a rifle
    // there has to show on the page as well.
    const std::vector<eng::MeshPart> mission = scenes::RifleModelParts(upgrade_test::Rifles()[size_t(n - 1)]);
    eng::Transform* model = Model(n)->transform().Find("Model");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->childCount(), mission.size());
    eng::Aabb box;
    for (size_t i = 0; i < mission.size(); ++i) {
      auto* r = model->GetChild(i)->sceneObject().GetComponent<eng::MeshRenderer>();
      ASSERT_NE(r, nullptr);
      // Compares the mesh pointers, so the page has to share the mission's mesh objects; an equal
      // copy would fail.
      EXPECT_EQ(r->mesh, mission[i].mesh);
      box.Encapsulate(r->mesh->bounds().min + mission[i].localPosition);
      box.Encapsulate(r->mesh->bounds().max + mission[i].localPosition);
    }
    // Part 1 is taken as the barrel. The set holds addresses, so its size counts separate mesh
    // objects, while the sizes below compare the actual length and height.
    barrels.insert(mission[1].mesh.get());
    sizes.insert({box.size().z, box.size().y});
  }
  EXPECT_EQ(barrels.size(), 30u);
  EXPECT_EQ(sizes.size(), 30u);
}

// The rifle on show lies across the middle of the screen, between the arrows and above the stats,
// from 4:3 to 21:9, at its full pop-in scale.
TEST_F(UpgradesHandlerTest, TheShownRifleFillsThePageCentreOnEveryScreenShape) {
  struct Screen {
    int w, h;
  };
  Player({1}, 1);
  BuildPage();
  Open();
  for (const Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{2520, 1080}, Screen{1440, 1080}}) {
    // The engine's screen, the renderer and the UI each get the new size, and the camera needs its
    // field of view worked out again, or the rifle and the controls would be compared on different
    // screens.
    eng::Screen::SetSize(s.w, s.h);
    services.nullRenderer->SetScreenSize(s.w, s.h);
    services.ui->SetScreenSize({float(s.w), float(s.h)});
    camera->fieldOfView = 2.f * CameraAspectRatioModifier::FieldOfViewForAspect(30.f, float(s.w) / float(s.h));
    Frames(1);
    for (int n : {1, 30}) {
      ShowRifle(n);
      // Outlasts the 0.5 s pop-in, so the model is measured at its full scale and not during the
      // overshoot.
      Seconds(0.6);
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " rifle " + std::to_string(n));
      // The limits start inside out, so the first corner replaces all four of them.
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (auto* r : Model(n)->GetComponentsInChildren<eng::MeshRenderer>()) {
        const eng::Aabb& b = r->mesh->bounds();
        // The three low bits of c choose minimum or maximum for x, y and z. c = 5, binary 101,
        // takes the maximum x, the minimum y and the maximum z.
        for (int c = 0; c < 8; ++c) {
          const Vec3 local(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z);
          const Vec3 v = camera->WorldToViewportPoint(r->transform().TransformPoint(local));
          // Viewport coordinates run from 0 to 1, so they are scaled to pixels to be compared with
          // the screen rectangles of the controls.
          x0 = std::min(x0, v.x * s.w), x1 = std::max(x1, v.x * s.w);
          y0 = std::min(y0, v.y * s.h), y1 = std::max(y1, v.y * s.h);
        }
      }
      // At rifle 1 and rifle 30 one of the arrows is hidden, but its rectangle still marks the
      // side that the rifle must stay clear of.
      const auto left = eng::ui::RectOf(*h->Obj_Prev).screenRect();
      const auto right = eng::ui::RectOf(*h->obj_Next).screenRect();
      const auto stats = eng::ui::RectOf(*Control("Stats")).screenRect();
      const auto select = eng::ui::RectOf(*h->obj_Select).screenRect();
      EXPECT_GT(x0, left.x + left.width);
      EXPECT_LT(x1, right.x);
      EXPECT_GT(y0, stats.y + stats.height);
      EXPECT_LT(y1, select.y);
      // A lower bound on the width: 40 percent of the screen for rifle 1 and 65 percent for rifle
      // 30. Together with the arrow checks this keeps the rifle from being either too small or too
      // wide.
      EXPECT_GT((x1 - x0) / s.w, n == 1 ? 0.4f : 0.65f);
      EXPECT_NEAR((x0 + x1) * 0.5f / s.w, 0.5f, 0.02f);
    }
  }
}

// --- Layout

// What shows together never overlaps, stays on the screen, and every button takes a thumb.
TEST_F(UpgradesHandlerTest, NothingShownOverlapsAndButtonsAreThumbSizedOnEveryScreenShape) {
  Player({1}, 1);
  BuildPage();
  Open();
  for (Vec2 screen : {Vec2(1280, 720), Vec2(1680, 720), Vec2(1280, 960)}) {
    services.ui->SetScreenSize(screen);
    eng::Screen::SetSize(int(screen.x), int(screen.y));
    for (int rifle : {1, 3}) {  // owned: play and select; rifle 3 locked: buy and its video offer
      ShowRifle(rifle);
      Frames(1);
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + " rifle " +
                   std::to_string(rifle));
      std::vector<std::pair<std::string, eng::ui::Rect>> shown;
      for (eng::Transform* c : page.page->transform().children()) {
        SceneObject& go = c->sceneObject();
        // DragArea is the surface that takes the drags over the rifle, so it is not counted among
        // the things that must stand clear of one another.
        if (!go.activeInTree() || go.name == "DragArea") continue;
        shown.emplace_back(go.name, eng::ui::RectOf(go).screenRect());
        if (go.GetComponent<eng::ui::Button>()) {
          // The thumb size is checked on the layout's own size and not on screenRect, which the
          // checks below use for position and overlap.
          EXPECT_GE(eng::ui::RectOf(go).sizeDelta.x, 72.f) << go.name;
          EXPECT_GE(eng::ui::RectOf(go).sizeDelta.y, 72.f) << go.name;
        }
      }
      // Guards the loops below, which would pass without checking anything if the list were empty.
      EXPECT_GE(shown.size(), 7u);
      for (const auto& [name, r] : shown) {
        EXPECT_GE(r.x, 0.f) << name;
        EXPECT_GE(r.y, 0.f) << name;
        EXPECT_LE(r.x + r.width, screen.x) << name;
        EXPECT_LE(r.y + r.height, screen.y) << name;
      }
      for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const eng::ui::Rect& a = shown[i].second;
          const eng::ui::Rect& b = shown[j].second;
          // Two rectangles are apart if one ends before the other begins on either axis. Touching
          // edges count as apart because of the <=.
          const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                             b.y + b.height <= a.y;
          EXPECT_TRUE(apart) << shown[i].first << " overlaps " << shown[j].first;
        }
    }
  }
}

TEST_F(UpgradesHandlerTest, PlayAndBackGoToThePageController) {
  Player({1}, 1);
  BuildPage();
  Open();
  Control("Play")->GetComponent<eng::ui::Button>()->Press();
  Control("Back")->GetComponent<eng::ui::Button>()->Press();
  // Order matters in this comparison, and it also shows that neither press was reported twice.
  EXPECT_EQ(menuButtons, (std::vector<std::string>{"Play", "Back"}));
}

// --- A bad store

TEST_F(UpgradesHandlerTest, ABadStoreIsMendedLoudlyWithoutLosingAnythingOwned) {
  struct Case {
    const char* what;
    std::string unlock;
    int selected, coins;
    const char* logged;
    std::string unlockAfter;
    int selectedAfter, coinsAfter;
  };
  const std::string owned135 = Unlocked({1, 3, 5});
  // An unusable selection falls back to the highest owned rifle, here 5. A short string is filled
  // up with locked rifles, a long one is cut at 30, stray characters count as locked, rifle 1 is
  // opened again and negative coins become 0.
  const Case cases[] = {
      {"selection 0", "101010000000000000000000000000", 0, 100, "stored selected rifle 0 is outside", owned135, 5, 100},
      {"selection 31", "101010000000000000000000000000", 31, 100, "stored selected rifle 31 is outside", owned135, 5,
       100},
      {"short unlock string", "10101", 3, 100, "it had 5 characters", owned135, 3, 100},
      {"long unlock string", owned135 + "0001111", 3, 100, "it had 37 characters", owned135, 3, 100},
      {"stray characters", "1x1z10000000000000000000000000", 3, 100, "characters other than 0 and 1", owned135, 3,
       100},
      {"rifle 1 locked", "001010000000000000000000000000", 3, 100, "rifle 1, every player's, was locked", owned135, 3,
       100},
      {"negative coins", "101010000000000000000000000000", 3, -50, "coin balance -50 is negative", owned135, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left in the store, so each row starts from its own three values
    // alone.
    Preferences::DeleteAll();
    // Written and later read back by its raw key, so the comparison is with what the store itself
    // holds.
    Preferences::SetString(SV::str_UnlockedGun, c.unlock);
    SV::iSelectedGun(c.selected);
    SV::iTotalCoins(c.coins);
    eng::Log::Capture log;
    if (!h) BuildPage();
    // Closing first makes every row pass through an opening, which is when the store is mended.
    // The page is built once, in the first row, and used again.
    page.page->SetActive(false);
    Frames(1);
    Open();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.logged));
    EXPECT_EQ(Preferences::GetString(SV::str_UnlockedGun), c.unlockAfter);
    EXPECT_EQ(SV::iSelectedGun(), c.selectedAfter);
    EXPECT_EQ(SV::iTotalCoins(), c.coinsAfter);
    EXPECT_EQ(h->iSelectedGun, c.selectedAfter);
    EXPECT_EQ(ModelsShown(), std::vector<int>{c.selectedAfter});
    EXPECT_TRUE(Shown(h->obj_Play));
  }
  // A good store is left as it is, silently.
  eng::Log::Capture log;
  // The store is the one mended in the last row, so this opening also shows that a repair is
  // lasting and is not repeated.
  page.page->SetActive(false);
  Frames(1);
  Open();
  EXPECT_FALSE(log.Contains("UpgradesHandler"));
}

// --- Dump

TEST_F(UpgradesHandlerTest, TheDumpShowsTheRiflePriceControlsStatsAndScale) {
  RegisterUpgradesHandlerDump();
  Player({1}, 1);
  BuildPage();
  Open();
  h->OnNextClick();
  // Lets the pop-in finish, since the dump reports the scale the model has at that moment.
  Seconds(0.6);
  const nlohmann::json j = eng::StateDump::Build()["UpgradesHandler"];
  EXPECT_EQ(j["iSelectedGun"], 2);
  // Rifle 2 is locked and costs 2 x 2070 = 4140, so the dump must show the buy button up and the
  // play button down.
  EXPECT_EQ(j["Gunprice"], 4140);
  EXPECT_EQ(j["shown"]["Buy"], true);
  EXPECT_EQ(j["shown"]["Play"], false);
  EXPECT_EQ(j["shown"]["Prev"], true);
  EXPECT_EQ(j["texts"]["Cost"], "4140");
  EXPECT_EQ(j["texts"]["Zoom"], "2.01");
  EXPECT_EQ(j["modelsShown"], nlohmann::json::array({2}));
  EXPECT_NEAR(j["modelScale"].get<float>(), 16.85f, 1e-4f);
}

}  // namespace
