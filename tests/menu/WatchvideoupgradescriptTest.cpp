/*
 * Checks the pop-up that offers a locked rifle for a video: which rifle it picks, which of three
 * picture variants it shows, when its buttons appear and what happens once it is closed, watched
 * or destroyed. Make() builds it hidden, and Open() on the script, or CheckUpgradeUnlockPopup() on
 * the AdManager, brings it up. The offered rifle is kept zero-based in _val, while the store and
 * the unlock string count from 1. The next variant is kept in the preferences, and the wait for
 * the buttons lives in the script, so both carry over from one opening to the next.
 */
#include "menu/Watchvideoupgradescript.h"

#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "UpgradeTestSupport.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Texture.h"

namespace {

using SV = StaticVariables;
using eng::Preferences;
using eng::SceneObject;
using upgrade_test::VideoNetworks;
using Type = Watchvideopopuptype;

// Rifle n is character n - 1 of a 30-character string, so {1, 4} gives "1001" followed by zeros.
// Numbers outside 1 to 30 would index past the string.
std::string Unlocked(std::initializer_list<int> rifles) {
  std::string s(30, '0');
  for (int n : rifles) s[size_t(n - 1)] = '1';
  return s;
}

// Keeps the canvas and the pop-up of the latest Make(). A test that makes several destroys the
// pop-up and runs a frame before making the next.
class WatchvideoupgradescriptTest : public MenuFixture {
 protected:
  Watchvideoupgradescript* Make(Type type) {
    Build([&] {
      canvas = upgrade_test::MakeCanvas("MissionCanvas");
      popup = scenes::BuildWatchVideoUpgradePopup(*canvas, int(type));
    });
    return popup->GetComponent<Watchvideoupgradescript>();
  }
  bool Open() const { return popup->activeInTree(); }
  // Gives the index when exactly one variant is visible, and -1 for none or for several at once,
  // so one comparison also catches two variants left on together.
  int VariantShown(const Watchvideoupgradescript& w) const {
    int shown = -1, count = 0;
    for (size_t i = 0; i < w.Rewardpopuptypes.size(); ++i)
      if (w.Rewardpopuptypes[i]->activeInTree()) shown = int(i), ++count;
    return count == 1 ? shown : -1;
  }
  // True means that every button is up; false may still mean that some are.
  bool ButtonsShown(const Watchvideoupgradescript& w) const {
    for (SceneObject* b : w.Allclaimsbuttons)
      if (!b->activeInTree()) return false;
    return true;
  }
  eng::ui::Button* ButtonNamed(const std::string& name) const {
    return popup->transform().Find(name)->sceneObject().GetComponent<eng::ui::Button>();
  }

  SceneObject* canvas = nullptr;
  SceneObject* popup = nullptr;
};

TEST_F(WatchvideoupgradescriptTest, IsCreatedHiddenWithThreeVariantsAndAPictureOfEveryRifle) {
  Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
  EXPECT_EQ(Watchvideoupgradescript::Obj, w);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(w->Popupopened);
  ASSERT_EQ(w->Rewardpopuptypes.size(), 3u);
  ASSERT_EQ(w->Allgunimagesinpopup.size(), 3u);
  ASSERT_EQ(w->Allweaponsimgs.size(), 30u);
  // Collects the pixels and not the texture pointers, so two rifles with the same picture in
  // separate textures would be noticed.
  std::set<std::vector<uint8_t>> pictures;
  for (const auto& p : w->Allweaponsimgs) pictures.insert(p->texture->pixels());
  EXPECT_EQ(pictures.size(), 30u);
  for (SceneObject* b : w->Allclaimsbuttons) {
    EXPECT_GE(eng::ui::RectOf(*b).sizeDelta.x, 72.f);
    EXPECT_GE(eng::ui::RectOf(*b).sizeDelta.y, 72.f);
  }
}

// Each variant's title, picture and line and the two buttons stand apart, inside the panel.
TEST_F(WatchvideoupgradescriptTest, NothingOnTheOfferOverlaps) {
  Watchvideoupgradescript* w = Make(Type::Sessionbased);
  // Each opening moves on to the next variant, so the pass number is also the variant to expect.
  // That holds because the stored turn starts at 0.
  for (size_t v = 0; v < w->Rewardpopuptypes.size(); ++v) {
    SCOPED_TRACE("variant " + std::to_string(v));
    ASSERT_TRUE(w->Open(Type::Sessionbased));
    // Waits past the slide-in and the three seconds before the buttons, so everything is in place
    // when it is measured.
    Seconds(3.5);
    SceneObject* panel = w->Rewardpopuptypes[v];
    ASSERT_TRUE(panel->activeInTree());
    const eng::ui::Rect frame = eng::ui::RectOf(*panel).screenRect();
    std::vector<std::pair<std::string, eng::ui::Rect>> parts;
    for (const char* name : {"Band", "Rifle", "Line"})
      parts.emplace_back(name, eng::ui::RectOf(panel->transform().Find(name)->sceneObject()).screenRect());
    for (SceneObject* b : w->Allclaimsbuttons) parts.emplace_back(b->name, eng::ui::RectOf(*b).screenRect());
    for (size_t i = 0; i < parts.size(); ++i) {
      const eng::ui::Rect& a = parts[i].second;
      EXPECT_TRUE(a.x >= frame.x && a.y >= frame.y && a.x + a.width <= frame.x + frame.width &&
                  a.y + a.height <= frame.y + frame.height)
          << parts[i].first;
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const eng::ui::Rect& b = parts[j].second;
        EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y)
            << parts[i].first << " overlaps " << parts[j].first;
      }
    }
    w->Closebuttonfunction();
  }
}

TEST_F(WatchvideoupgradescriptTest, OffersTheFirstLockedCandidateOfItsType) {
  struct Case {
    const char* what;
    Type type;
    std::string unlocked;
    int offered;   // zero-based; -1: does not open
    int selected;  // the stored selection afterwards
  };
  // Level offers try rifle 3 and then 5, and session offers begin with 4. Owning 1 and 3 therefore
  // offers index 4, which is rifle 5. With no candidate left, or no type, the pop-up stays closed
  // and the selection stays at 2.
  const Case cases[] = {
      {"3, 5 and 7 owned", Type::Levelcompeltebased, Unlocked({1, 3, 5, 7}), -1, 2},
      {"3 owned, 5 locked", Type::Levelcompeltebased, Unlocked({1, 3}), 4, 5},
      {"nothing owned", Type::Levelcompeltebased, Unlocked({1}), 2, 3},
      {"session: 4 locked", Type::Sessionbased, Unlocked({1}), 3, 2},
      {"session: 4 and 6 owned", Type::Sessionbased, Unlocked({1, 4, 6}), -1, 2},
      {"no type", Type::None, Unlocked({1}), -1, 2},
  };
  Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
  upgrade_test::MakeAdManager(engine, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SV::strUnlockedGun(c.unlocked);
    SV::iSelectedGun(2);
    AdManager::instance->Sessionpopupopened = false;
    // Read before Open(), because a successful opening shows this variant and then moves the turn
    // on, while a refused one must leave it as it was.
    const int variant = w->Popuptype;
    EXPECT_EQ(w->Open(c.type), c.offered >= 0);
    Frames(1);
    EXPECT_EQ(w->_val, c.offered);
    EXPECT_EQ(Open(), c.offered >= 0);
    // The offered rifle becomes the stored selection on opening, while it is still locked: _val 4
    // goes with selection 5.
    EXPECT_EQ(SV::iSelectedGun(), c.selected);
    EXPECT_EQ(AdManager::instance->Sessionpopupopened, c.offered >= 0);
    if (c.offered >= 0) {
      EXPECT_EQ(VariantShown(*w), variant);
      EXPECT_EQ(w->Allgunimagesinpopup[size_t(variant)]->sprite, w->Allweaponsimgs[size_t(c.offered)]);
      EXPECT_FALSE(ButtonsShown(*w));
    } else {
      EXPECT_EQ(w->Popuptype, variant);
    }
    w->Closebuttonfunction();
  }
}

TEST_F(WatchvideoupgradescriptTest, VariantsTakeTurnsAcrossOpeningsAndRuns) {
  Watchvideoupgradescript* w = Make(Type::Sessionbased);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(w->Open(Type::Sessionbased));
    shown.push_back(VariantShown(*w));
    w->Closebuttonfunction();
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
  // After 0, 1, 2, 0 the next turn is variant 1, and it is stored so that a later run goes on from
  // there.
  EXPECT_EQ(Preferences::GetInt("Watchvideoupgradepopup"), 1);

  // The slide-in starts 1000 above its place and ends there.
  w->Open(Type::Sessionbased);
  SceneObject* v = w->Rewardpopuptypes[1];
  const float rest = 0.f;
  EXPECT_NEAR(v->transform().localPosition().y, rest + 1000.f, 1.f);
  Seconds(0.45);
  EXPECT_NEAR(v->transform().localPosition().y, rest, 0.01f);
}

TEST_F(WatchvideoupgradescriptTest, AStoredVariantOutOfRangeStartsAgainFromTheFirst) {
  // 2 is the last valid index and is kept; 3 is the first one past the end. Too large and negative
  // values both start again at 0.
  const std::pair<int, int> cases[] = {{2, 2}, {3, 0}, {7, 0}, {-3, 0}};
  for (const auto& [stored, first] : cases) {
    // Stored before Make(), since the script takes up the variant when it is created.
    Preferences::SetInt("Watchvideoupgradepopup", stored);
    Watchvideoupgradescript* w = Make(Type::Sessionbased);
    EXPECT_EQ(w->Popuptype, first) << stored;
    engine.Destroy(popup);
    Frames(1);
  }
}

TEST_F(WatchvideoupgradescriptTest, ButtonsAppearThreeSecondsAfterOpeningWithTheWaitHeldByTheMenuAd) {
  struct Case {
    const char* what;
    double menuAdFrom, menuAdFor;  // the menu-ad page open over this span
    double reveal;
  };
  // The wait stands still while the menu ad is open, so one second of it moves the buttons from 3
  // to 4 seconds.
  const Case cases[] = {{"no menu ad", 0, 0, 3.0}, {"a menu ad for a second", 1.0, 1.0, 4.0}};
  upgrade_test::MakeAdManager(engine, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
    ASSERT_TRUE(w->Open(Type::Levelcompeltebased));
    if (c.menuAdFor > 0) {
      Seconds(c.menuAdFrom);
      AdManager::instance->IsMenuadloaded = true;
      Seconds(c.menuAdFor);
      AdManager::instance->IsMenuadloaded = false;
    }
    // Stops 0.1 s short of the reveal, counting the time already spent: 4 - 1 - 1 - 0.1 = 1.9 s
    // with the ad, 2.9 s without. The next 0.15 s crosses the mark.
    Seconds(c.reveal - c.menuAdFrom - c.menuAdFor - 0.1);
    EXPECT_FALSE(ButtonsShown(*w));
    Seconds(0.15);
    EXPECT_TRUE(ButtonsShown(*w));
    // They pop in from nothing to full size.
    for (SceneObject* b : w->Allclaimsbuttons) EXPECT_LT(b->transform().localScale().x, 0.5f);
    Seconds(0.5);
    for (SceneObject* b : w->Allclaimsbuttons) EXPECT_FLOAT_EQ(b->transform().localScale().x, 1.f);
    engine.Destroy(popup);
    Frames(1);
  }
}

TEST_F(WatchvideoupgradescriptTest, TheTimerCarriesOverFromAnEarlierOpening) {
  Watchvideoupgradescript* w = Make(Type::Sessionbased);
  ASSERT_TRUE(w->Open(Type::Sessionbased));
  Seconds(2.0);
  w->Closebuttonfunction();
  Seconds(5.0);  // closed: the timer stands still
  ASSERT_TRUE(w->Open(Type::Sessionbased));
  // 2.0 s from the first opening and 0.9 s here make 2.9 s, just short of three; another 0.15 s
  // passes it. The five seconds spent closed do not count.
  Seconds(0.9);
  EXPECT_FALSE(ButtonsShown(*w));
  Seconds(0.15);
  EXPECT_TRUE(ButtonsShown(*w));
}

// The mission-complete page's "Next" goes through CheckUpgradeUnlockPopup, which waits for the
// offer only when it opens.
TEST_F(WatchvideoupgradescriptTest, MissionCompleteWaitsForTheOfferOnlyOnListedLevels) {
  VideoNetworks net;
  AdManager* ads = upgrade_test::MakeAdManager(engine, &net);
  ads->Watchvideoupgradelevelcomplete = {3};
  Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
  // Making the pop-up sets this link, through which the AdManager can open it without knowing the
  // script.
  ASSERT_TRUE(ads->links.openUpgradeUnlockPopup);
  SV::strUnlockedGun(Unlocked({1}));
  int done = 0;

  ads->CheckUpgradeUnlockPopup(4, [&] { ++done; });  // not listed
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(Open());

  ads->CheckUpgradeUnlockPopup(3, [&] { ++done; });
  EXPECT_TRUE(Open());
  // The callback is held back while the offer is open and runs when it closes, so the count stays
  // at 1 until the press on Close.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(SV::iSelectedGun(), 3);
  Seconds(3.1);
  ButtonNamed("Close")->Press();
  EXPECT_FALSE(Open());
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(SV::IsGunUnlocked(3));

  // Watched to the end: the rifle is unlocked and the mission goes on.
  ads->CheckUpgradeUnlockPopup(3, [&] { ++done; });
  Seconds(3.1);
  ButtonNamed("Watch")->Press();
  EXPECT_TRUE(SV::IsGunUnlocked(3));
  EXPECT_FALSE(Open());
  EXPECT_EQ(done, 3);

  // Not watched: the offer stays open and the mission waits.
  net.watchToEnd = false;
  ads->CheckUpgradeUnlockPopup(3, [&] { ++done; });
  // Rifle 3 was unlocked by the video above, so the offer moves on to rifle 5, index 4.
  EXPECT_EQ(w->_val, 4);
  Seconds(3.1);
  ButtonNamed("Watch")->Press();
  EXPECT_FALSE(SV::IsGunUnlocked(5));
  EXPECT_TRUE(Open());
  EXPECT_EQ(done, 3);
  w->Closebuttonfunction();
  EXPECT_EQ(done, 4);

  // Gone with its scene: the mission no longer waits for it.
  engine.Destroy(popup);
  Frames(1);
  EXPECT_EQ(Watchvideoupgradescript::Obj, nullptr);
  // The link goes with the pop-up. Without that, a listed level would call into a destroyed
  // script; now the callback runs at once.
  EXPECT_FALSE(ads->links.openUpgradeUnlockPopup);
  ads->CheckUpgradeUnlockPopup(3, [&] { ++done; });
  EXPECT_EQ(done, 5);
}

TEST_F(WatchvideoupgradescriptTest, AVideoWatchedAfterThePopUpIsGoneStillPaysTheRifle) {
  struct LateNetworks : VideoNetworks {
    // Counts the request but reports no ending, so the test itself decides when the video
    // finishes.
    void ShowRewardedVideo(int) override { ++shown; }
  } net;
  AdManager* ads = upgrade_test::MakeAdManager(engine, &net);
  Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
  SV::strUnlockedGun(Unlocked({1}));
  ASSERT_TRUE(w->Open(Type::Levelcompeltebased));
  w->WatchvideoUpgradebuttonfunction();
  engine.Destroy(popup);
  Frames(1);
  // The result arrives when the script no longer exists, so the reward must not depend on the
  // pop-up object.
  ads->VideoWatchedSuccessfully(true);
  EXPECT_TRUE(SV::IsGunUnlocked(3));
}

TEST_F(WatchvideoupgradescriptTest, TheDumpShowsTheOffer) {
  RegisterWatchvideoupgradescriptDump();
  Watchvideoupgradescript* w = Make(Type::Levelcompeltebased);
  w->Open(Type::Levelcompeltebased);
  const nlohmann::json j = eng::StateDump::Build()["Watchvideoupgradescript"];
  EXPECT_EQ(j["open"], true);
  // Zero-based, so 2 is rifle 3, the first level offer for a player who does not own it.
  EXPECT_EQ(j["_val"], 2);
  EXPECT_EQ(j["type"], "Levelcompeltebased");
  EXPECT_EQ(j["variantsShown"], nlohmann::json::array({true, false, false}));
  // No time has passed since the opening, so the buttons are still waiting.
  EXPECT_EQ(j["buttonsShown"]["Watch"], false);
}

}  // namespace
