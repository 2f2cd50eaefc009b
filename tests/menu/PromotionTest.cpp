// The cross-promotion views as the start-up scene and the main menu build them: the menu-ad page,
// the more-games view, the social panel, the promotion tiles, and AdManager's follow operations
// with the single-purpose follow buttons. Links go to a recorder instead of the browser.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ads/AdManager.h"
#include "ads/FBLikeHandler.h"
#include "ads/InstagramFollowHandler.h"
#include "ads/PromoLink.h"
#include "ads/TwitterFollowHandler.h"
#include "ads/YoutubeSubscribeHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPromo.h"
#include "services/FileUrlFetcher.h"
#include "services/Internaladvertisement.h"
#include "services/MenuAdPageHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/SocialBtnsController.h"
#include "services/XMLLoadHandler.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace {

using eng::Preferences;
using SV = StaticVariables;

// Sixteen bytes for 2 by 2 pixels is four bytes a pixel. A call makes a new texture, so the tests
// can tell pictures apart by pointer.
std::shared_ptr<eng::ui::Texture2D> Picture(uint8_t shade) {
  return std::make_shared<eng::ui::Texture2D>(2, 2, std::vector<uint8_t>(16, shade));
}

// The number marks where a link came from: menu ads take 0 upwards and tiles 100 upwards, so a
// recorded link shows both its list and its slot.
std::string Store(int n) { return "https://play.google.com/store/apps/details?id=com.maker.game" + std::to_string(n); }

// AdManager is made first and the canvases after it, so the views find it when they are built. The
// tests then fill AdManager's lists by hand and watch what the views do with them.
class PromotionTest : public MenuFixture {
 protected:
  PromotionTest() {
    Build([this] {
      eng::SceneObject* go = engine.CreateObject("AdManager");
      ads = go->AddComponent<AdManager>();
      ads->SkipStartUp();
    });
    // The recorder goes in before any view exists, so no press in a test can reach the real
    // browser. It captures this, and the fixture outlives the presses made in a test.
    ads->links.openURL = [this](const std::string& url) { opened.push_back(url); };
    Build([] { scenes::CreatePromoCanvases(); });
    Frames(1);
  }

  // The feed as XMLLoadHandler leaves it: `arrived` marks the pictures that came.
  void MenuAds(const std::vector<bool>& arrived) {
    // Both lists are cleared and refilled together because slot i of one belongs to slot i of the
    // other. A picture that did not arrive still takes its place as nullptr: {true, false, true}
    // gives three links and pictures in slots 0 and 2 only.
    ads->MenuAdLinkTo.clear();
    ads->MenuAdTextures.clear();
    for (size_t i = 0; i < arrived.size(); ++i) {
      ads->MenuAdLinkTo.push_back(Store(int(i)));
      ads->MenuAdTextures.push_back(arrived[i] ? Picture(uint8_t(10 * i + 1)) : nullptr);
    }
    ads->SetCurrentMenuAdIndex();  // as the first picture's arrival does
  }
  void Tiles(const std::vector<bool>& arrived) {
    // This fills AdManager's lists and nothing more. The more-games view has no tiles until a test
    // calls CreateMGList, which is what lets one test check the view before it is built.
    ads->MgLinkToList.clear();
    ads->MgImgList.clear();
    for (size_t i = 0; i < arrived.size(); ++i) {
      ads->MgLinkToList.push_back(Store(int(100 + i)));
      ads->MgImgList.push_back(arrived[i] ? eng::ui::Sprite::Create(Picture(uint8_t(i))) : nullptr);
    }
  }
  // The button sits on the parent of the picture, not on the picture itself. There is no null
  // check, so the image must belong to an object that has a parent.
  static eng::ui::Button* ButtonAbove(eng::ui::Image* img) {
    return img->sceneObject().transform().parent()->sceneObject().GetComponent<eng::ui::Button>();
  }

  // Not owned here: the component belongs to its scene object and goes when that does.
  AdManager* ads = nullptr;
  std::vector<std::string> opened;
};

// --- Menu-ad page

TEST_F(PromotionTest, MenuAdSkipsAMissingPictureAndShowsAfterItsDelay) {
  MenuAdPageHandler* page = MenuAdPageHandler::instance;
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->shown());
  // Slot 1 has a link but no picture. The rotation must pass over it, so the openings below show
  // 0, then 2, then 0 again after the wrap.
  MenuAds({true, false, true});
  ASSERT_EQ(ads->CurrentMenuAdIndex, 0);

  // Each opening as the pacing does it, with the picture of the current slot.
  for (int expected : {0, 2, 0}) {
    SCOPED_TRACE(expected);
    ads->links.openMenuAd(ads->CurrentMenuAdIndex);
    // The flag is already true while the page still waits out its delay, so it means an ad is on
    // its way or open, not that it can be seen.
    EXPECT_TRUE(ads->IsMenuadloaded);
    EXPECT_EQ(page->OpenedMenuAdIndex, expected);
    EXPECT_EQ(page->MenuAdImgNew->sprite->texture, ads->MenuAdTextures[expected]);
    // The two waits bracket the delay: still hidden 0.1 s before it ends, visible 0.1 s after.
    Seconds(ads->menuAdDelay - 0.1);
    EXPECT_FALSE(page->shown());
    Seconds(0.2);
    EXPECT_TRUE(page->shown());
    // Closing clears the loaded flag and also moves the rotation to the next slot with a picture.
    // That is why the next pass of the loop finds another index without calling
    // SetCurrentMenuAdIndex itself.
    page->Close();
    EXPECT_FALSE(page->shown());
    EXPECT_FALSE(ads->IsMenuadloaded);
  }
  // Opening and closing by themselves must not follow a link; that takes a tap.
  EXPECT_TRUE(opened.empty());
}

TEST_F(PromotionTest, MenuAdFadesInOnTheRealClockAndItsCloseButtonGrowsLater) {
  MenuAdPageHandler* page = MenuAdPageHandler::instance;
  MenuAds({true});
  page->Open();
  // Only 0.05 s past the delay, so the page is up but its fade has barely begun and the alpha is
  // still low.
  Seconds(ads->menuAdDelay + 0.05);
  auto* group = page->MenuAdImg->sceneObject().GetComponent<eng::ui::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha, 0.2f);
  engine.SetClockScale(0.f);  // the fade does not stop with the game clock
  Seconds(1.0);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  // The clock has to run again here because the close button waits in game time and would never
  // grow while the scale is zero.
  engine.SetClockScale(1.f);
  // 2.5 s of game time after the page showed, the button grows for 0.4 s.
  Seconds(2.4);
  // Game time since the page showed is 0.05 + 2.4 = 2.45 s, as the second spent at scale zero adds
  // nothing. That is just short of 2.5 s, so the button is still at almost no size.
  EXPECT_LT(page->CloseBtn->transform().localScale().x, 0.01f);
  Seconds(0.6);
  // Now 2.45 + 0.6 = 3.05 s have passed, beyond the 2.5 + 0.4 = 2.9 s at which the growth ends.
  EXPECT_NEAR(page->CloseBtn->transform().localScale().x, 1.f, 0.05f);
}

TEST_F(PromotionTest, MenuAdTapOpensTheLinkOfThePictureShownEvenAfterTheRotationMoved) {
  MenuAdPageHandler* page = MenuAdPageHandler::instance;
  MenuAds({true, true, true});
  // The page opens on slot 0, and the tap has to follow that slot whatever CurrentMenuAdIndex says
  // by then.
  ads->links.openMenuAd(ads->CurrentMenuAdIndex);
  Seconds(1.1);
  ads->SetCurrentMenuAdIndex();  // the rotation moves on while the page is open
  ASSERT_EQ(ads->CurrentMenuAdIndex, 1);
  eng::Log::Capture log;
  // Pressing the real button instead of calling MenuAdClick also checks that the canvas builder
  // wired the two together.
  ButtonAbove(page->MenuAdImgNew)->Press();
  EXPECT_EQ(opened, std::vector<std::string>{Store(0)});
  EXPECT_TRUE(log.Contains("MenuAdLink=" + Store(0)));
  EXPECT_EQ(page->lastOpenedURL, Store(0));
  EXPECT_FALSE(page->shown());
  EXPECT_FALSE(ads->IsMenuadloaded);
  EXPECT_EQ(ads->CurrentMenuAdIndex, 2);  // closing advanced it once more
}

TEST_F(PromotionTest, MenuAdWithABadLinkOpensNothingAndStillCloses) {
  MenuAdPageHandler* page = MenuAdPageHandler::instance;
  MenuAds({true});
  // Only the link is spoiled. The picture stays, so the page still opens and the refusal happens
  // at the tap.
  ads->MenuAdLinkTo[0] = "https://example.com/x;reboot";
  page->Open();
  Seconds(1.1);
  eng::Log::Capture log;
  page->MenuAdClick();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(log.Contains("link refused"));
  // A refused link must not leave the player stuck behind the page, so it closes as after a good
  // tap, but lastOpenedURL stays empty because nothing was opened.
  EXPECT_FALSE(page->shown());
  EXPECT_TRUE(page->lastOpenedURL.empty());
}

TEST(PromoLink, RefusesShellCharactersAndSchemesOtherThanTheWebAndTheStore) {
  // The & stays allowed because store links use it to join query parameters, as the referrer row
  // shows, while ; | > $ ` and the single quote are refused. A scheme with nothing after it is
  // refused as well, and so is an empty link.
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.a.b", true},
      {"http://example.com/page#top", true},
      {"market://details?id=com.a.b", true},
      {"https://example.com/a;rm", false},
      {"https://example.com/$(id)", false},
      {"https://example.com/`id`", false},
      {"https://example.com/a|b", false},
      {"https://play.google.com/store/apps/details?id=com.a.b&referrer=menu", true},
      {"https://example.com/a>b", false},
      {"https://example.com/it's", false},
      {"javascript:alert", false},
      {"file:///etc/passwd", false},
      {"intent://scan", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so a reason left by an earlier refusal cannot leak into this
    // one. The reason must be empty exactly when the link is allowed.
    std::string why;
    EXPECT_EQ(PromoLinkAllowed(c.url, &why), c.allowed) << c.url;
    EXPECT_EQ(why.empty(), c.allowed) << c.url << ": " << why;
  }
}

// --- More-games view

TEST_F(PromotionTest, MoreGamesTakesTheTilesInTurnAcrossRestarts) {
  Tiles({true, true, true});
  std::vector<int> shown;
  for (int run = 0; run < 4; ++run) {
    // The first run uses the view the fixture built; later runs replace it, so only the stored
    // preference can carry the turn from one run to the next.
    if (run > 0) {
      // A new run: the view is made again and reads the stored turn.
      engine.Destroy(engine.FindByName("MoreGamesCanvas", true));
      engine.Destroy(engine.FindByName("MenuAdCanvas", true));
      // The frame lets the destruction finish before new canvases are built, since the views are
      // reached through a static instance that the old one has to give up first.
      Frames(1);
      Build([] { scenes::CreatePromoCanvases(); });
      Frames(1);
    }
    MoreGamesHandler* view = MoreGamesHandler::instance;
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isOpen());
    // A view made anew has no tiles, and without them ShowLCMoreGames would leave it shut, so this
    // comes before each showing.
    view->CreateMGList(3);
    ads->ShowLCMoreGames();
    EXPECT_TRUE(view->isOpen());
    // The index is kept here and compared after the loop: with three tiles, four runs give 0, 1, 2
    // and then 0 again.
    shown.push_back(view->shownIndex);
    for (size_t i = 0; i < view->MGList.size(); ++i)
      EXPECT_EQ(view->MGList[i]->selfActive(), int(i) == view->shownIndex) << i;
    // The tile shows the very sprite held in AdManager's list, at the same index as the tile.
    EXPECT_EQ(view->MGImages[view->shownIndex]->sprite, ads->MgImgList[view->shownIndex]);
    ads->HideLCMoreGames();
    EXPECT_FALSE(view->isOpen());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(PromotionTest, MoreGamesNextTileByStoredValue) {
  // The next tile is the stored one plus one when that lands on a tile, otherwise 0. With three
  // tiles, 1 gives 2, but 2 gives 3, which is past the end, so 0. A value far out of range, a
  // negative one, text, or no value at all also start at 0.
  const struct {
    std::optional<int> stored;
    bool garbage;
    int expected;
  } cases[] = {
      {std::nullopt, false, 0}, {0, false, 1}, {1, false, 2}, {2, false, 0}, {9, false, 0}, {-8, false, 0},
      {std::nullopt, true, 0},
  };
  Tiles({true, true, true});
  MoreGamesHandler* view = MoreGamesHandler::instance;
  view->CreateMGList(3);
  for (const auto& c : cases) {
    // The -100 only labels the trace for rows that store no number, which are both the empty row
    // and the garbage row.
    SCOPED_TRACE(c.stored.value_or(-100));
    // The previous row's Open wrote this key, so it has to go before the row sets its own value,
    // or the empty row would not be empty.
    Preferences::DeleteKey(MoreGamesHandler::kLastShownMGIndexKey);
    if (c.stored) Preferences::SetInt(MoreGamesHandler::kLastShownMGIndexKey, *c.stored);
    if (c.garbage) Preferences::SetString(MoreGamesHandler::kLastShownMGIndexKey, "lots");
    view->Open();
    EXPECT_EQ(view->shownIndex, c.expected);
    // Open writes the shown index back for the next time. The default of -1 matches no expected
    // value, so a key that was not written fails here.
    EXPECT_EQ(Preferences::GetInt(MoreGamesHandler::kLastShownMGIndexKey, -1), c.expected);
    view->Close();
  }
}

TEST_F(PromotionTest, MoreGamesStaysShutWithoutAFeedOrBeforeItsPicturesCame) {
  MoreGamesHandler* view = MoreGamesHandler::instance;
  ads->ShowLCMoreGames();
  EXPECT_FALSE(view->isOpen());  // no feed
  // The feed's lists are filled now, but CreateMGList has not run, so there is still no tile to
  // show.
  Tiles({true, false});
  ads->ShowLCMoreGames();
  EXPECT_FALSE(view->isOpen());  // not built yet
  // A showing that was refused must not use up a turn, so nothing is stored.
  EXPECT_FALSE(Preferences::HasKey(MoreGamesHandler::kLastShownMGIndexKey));
}

TEST_F(PromotionTest, MoreGamesTileOpensItsOwnLink) {
  Tiles({true, true, true});
  MoreGamesHandler* view = MoreGamesHandler::instance;
  view->CreateMGList(3);
  // A stored 0 makes the next tile 1. A tile that wrongly used the first link would then be
  // caught, as it would open Store(100) and not Store(101).
  Preferences::SetInt(MoreGamesHandler::kLastShownMGIndexKey, 0);
  view->Open();
  ASSERT_EQ(view->shownIndex, 1);
  view->MGList[1]->GetComponent<eng::ui::Button>()->Press();
  EXPECT_EQ(opened, std::vector<std::string>{Store(101)});
  EXPECT_EQ(view->lastOpenedURL, Store(101));
}

// The bundled feed read by the real reader: the views get their pictures through their links,
// and a view made after the feed's last picture builds itself.
class PromotionFeedTest : public MenuFixture {
 protected:
  PromotionFeedTest() {
    Build([this] {
      ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
      ads->SkipStartUp();
      ads->links.internetReachable = [] { return false; };  // no fetch of its own at the first frame
      xml = engine.CreateObject("XMLLoadHandler")->AddComponent<XMLLoadHandler>();
      // The pictures named in the feed are read from files on disk, so the test needs no network.
      xml->fetcher = std::make_shared<FileUrlFetcher>();
      scenes::CreatePromoCanvases();
    });
    Frames(1);
  }
  void ReadBundledFeed() {
    const std::string url = FileUrlFetcher::UrlOf(std::string(SNIPER_DATA_DIR) + "/remote/ads2018/Action.xml");
    auto fetch = FileUrlFetcher().FetchText(url);
    // A failed assertion returns from this helper only, not from the test that called it. The test
    // therefore asserts moreGamesViewRequested next, which stops it if the feed was never applied.
    ASSERT_FALSE(fetch->failed()) << fetch->error();
    xml->ApplyFeed(fetch->text(), url);
    Frames(30);  // tiles come one after another
  }
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
};

TEST_F(PromotionFeedTest, TheFeedFillsTheViewsThroughTheirLinks) {
  ReadBundledFeed();
  ASSERT_TRUE(xml->moreGamesViewRequested());
  MoreGamesHandler* view = MoreGamesHandler::instance;
  EXPECT_TRUE(view->IsCreatedMGList);
  EXPECT_EQ(view->MgListCount, int(ads->MgImgList.size()));
  // The view may hold more tiles than the feed has entries, so only the filled ones are compared
  // below. The size is asserted first to keep the indexing in range.
  ASSERT_GE(view->MGList.size(), ads->MgImgList.size());
  for (size_t i = 0; i < ads->MgImgList.size(); ++i) EXPECT_EQ(view->MGImages[i]->sprite, ads->MgImgList[i]) << i;
  ASSERT_FALSE(ads->MenuAdTextures.empty());
  EXPECT_TRUE(MenuAdPageHandler::instance->hasPicture());
  EXPECT_EQ(MenuAdPageHandler::instance->MenuAdImgNew->sprite->texture, ads->MenuAdTextures[0]);

  // A view made again after the last picture is not told again: it builds itself.
  engine.Destroy(engine.FindByName("MoreGamesCanvas", true));
  engine.Destroy(engine.FindByName("MenuAdCanvas", true));
  Frames(1);
  // The old view must have given up the static instance by now, otherwise the checks below could
  // pass on the old object.
  ASSERT_EQ(MoreGamesHandler::instance, nullptr);
  // No frame runs after this Build, so the new view has to fill its list while it is being made,
  // from the pictures AdManager already holds.
  Build([] { scenes::CreatePromoCanvases(); });
  ASSERT_NE(MoreGamesHandler::instance, nullptr);
  EXPECT_TRUE(MoreGamesHandler::instance->IsCreatedMGList);
  EXPECT_EQ(MoreGamesHandler::instance->MGImages[0]->sprite, ads->MgImgList[0]);
}

// --- Social panel

class SocialPanelTest : public PromotionTest {
 protected:
  SocialPanelTest() {
    Build([this] {
      menu = scenes::menu::Page("Menu", *engine.CreateObject("MenuCanvas"));
      scenes::BuildMenuPromotion(*menu);
      // The page stays off until a test calls ShowMenu, so a test can set preferences and feed
      // lists before the panel and the tiles first read them.
      menu->SetActive(false);
    });
  }
  // Switching off first makes each call a real activation even when the page is already on, so one
  // call counts as exactly one showing.
  void ShowMenu() {
    menu->SetActive(false);
    menu->SetActive(true);
  }
  eng::SceneObject* menu = nullptr;
};

TEST_F(SocialPanelTest, OffersTheNextNetworkNotYetFollowed) {
  // The search starts at the stored turn, or at 0 if that is outside 0 to 3, skips followed
  // networks with a wrap at the end, and stores the shown one plus one. With Facebook and
  // Instagram followed and 3 stored, it passes 3 and 0, shows 1 and stores 2. When all are
  // followed it shows -1 and leaves the stored turn alone.
  const struct {
    const char* name;
    std::array<bool, 4> used;  // Facebook, YouTube, Twitter, Instagram
    std::optional<int> stored;
    int shown;
    int storedAfter;
  } cases[] = {
      {"first run", {}, std::nullopt, 0, 1},
      {"YouTube followed, its turn", {false, true, false, false}, 1, 2, 3},
      {"past the end", {}, 4, 0, 1},
      {"far past the end", {}, 99, 0, 1},
      {"turn wraps over the followed", {true, false, false, true}, 3, 1, 2},
      {"negative", {}, -3, 0, 1},
      {"all followed", {true, true, true, true}, 2, -1, 2},
  };
  // The order must match the columns of used and the network numbers 0 to 3 that shownNetwork
  // returns.
  const char* keys[] = {AdManager::kFacebookUsedKey, AdManager::kYoutubeUsedKey, AdManager::kTwitterUsedKey,
                        AdManager::kInstagramUsedKey};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All four marks are written for each row, so none left by the row before can change which
    // network is offered.
    for (int k = 0; k < 4; ++k) Preferences::SetString(keys[k], c.used[k] ? "true" : "false");
    Preferences::DeleteKey(SocialBtnsController::kScocialBtnTypeKey);
    if (c.stored) Preferences::SetInt(SocialBtnsController::kScocialBtnTypeKey, *c.stored);
    ShowMenu();
    ASSERT_NE(SocialBtnsController::instance, nullptr);
    EXPECT_EQ(SocialBtnsController::instance->shownNetwork(), c.shown);
    EXPECT_EQ(SocialBtnsController::instance->IsFoundPossibility, c.shown >= 0);
    EXPECT_EQ(Preferences::GetInt(SocialBtnsController::kScocialBtnTypeKey, 0), c.storedAfter);
  }
}

TEST_F(SocialPanelTest, EachShowingMovesTheTurnOnAndShowsTheReward) {
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    ShowMenu();
    shown.push_back(SocialBtnsController::instance->shownNetwork());
  }
  // The fourth showing stores 4, which is past the last network, so the fifth begins again at 0.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(SocialBtnsController::instance->TwitterCoinsTxt->text, "500");
  ads->HideSocialBtns();
  EXPECT_FALSE(SocialBtnsController::instance->isOpen());
  ads->ShowSocialBtns();
  EXPECT_TRUE(SocialBtnsController::instance->isOpen());
}

TEST_F(SocialPanelTest, FollowingPaysTwoSecondsLaterAndLeavesTheTurnForGood) {
  // Networks count from Facebook at 0, so 2 puts Twitter on offer first.
  Preferences::SetInt(SocialBtnsController::kScocialBtnTypeKey, 2);
  ShowMenu();
  SocialBtnsController* s = SocialBtnsController::instance;
  ASSERT_EQ(s->shownNetwork(), 2);
  SV::iTotalCoins(100);
  s->TwitterBtn->GetComponent<eng::ui::Button>()->Press();
  EXPECT_EQ(opened, std::vector<std::string>{ads->TwitterPageUrl});
  // The mark is stored at the press, while the coins come later, so the network already counts as
  // followed during the wait.
  EXPECT_EQ(Preferences::GetString(AdManager::kTwitterUsedKey), "true");
  EXPECT_EQ(s->shownNetwork(), 3);  // the next one at once
  // The checks at 1.9 s and 2.1 s bracket the two-second wait. The reward is the 500 shown on the
  // button: 100 + 500 = 600.
  Seconds(1.9);
  EXPECT_EQ(SV::iTotalCoins(), 100);
  Seconds(0.2);
  EXPECT_EQ(SV::iTotalCoins(), 600);
  // Twitter never comes back.
  for (int i = 0; i < 4; ++i) {
    // Three networks are left, so four showings take the turn right round past Twitter's place.
    ShowMenu();
    EXPECT_NE(s->shownNetwork(), 2);
  }
}

// --- Promotion tiles

TEST_F(SocialPanelTest, TileShowsItsFeedEntryOrHides) {
  // Slot n asks for feed entry n - 1 and falls back to entry 0 when the feed is too short. Game4
  // with two entries wants 3 and gets 0, not the 1 that a remainder would give. Game5 with five
  // entries gets 4. An entry whose picture is missing keeps its index, but the tile hides and logs
  // a line.
  const struct {
    const char* name;
    int moreGamesOn;
    std::vector<bool> pictures;
    int slot;  // Game1 = 1 .. Game5 = 5
    bool shown;
    int index;
    const char* logged;
  } cases[] = {
      {"more games off", 0, {true, true}, 1, false, 0, nullptr},
      {"no feed", 1, {}, 1, false, 0, nullptr},
      {"Game4 with two entries", 1, {true, true}, 4, true, 0, nullptr},
      {"Game5 with five entries", 1, {true, true, true, true, true}, 5, true, 4, nullptr},
      {"picture still coming", 1, {true, false, true}, 2, false, 1, "------ MoreGame Image not loaded yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ads->IsMoreGamesOn = c.moreGamesOn;
    Tiles(c.pictures);
    // Started before the menu is shown, because the tile logs while it is being activated, and
    // made anew for each row so that a message from an earlier row does not count.
    eng::Log::Capture log;
    ShowMenu();
    eng::Transform* slot = menu->transform().FindDeep("Slot" + std::to_string(c.slot));
    ASSERT_NE(slot, nullptr);
    auto* tile = slot->sceneObject().GetComponent<Internaladvertisement>();
    EXPECT_EQ(tile->tileShown(), c.shown);
    // With more games off or no feed there is no entry to choose, so the index in those rows is
    // only a filler and is not checked.
    if (c.moreGamesOn && !c.pictures.empty()) {
      EXPECT_EQ(tile->Gameindexvalue, c.index);
    }
    if (c.shown) {
      EXPECT_EQ(tile->Gameimage->sprite, ads->MgImgList[c.index]);
    }
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
  }
}

TEST_F(SocialPanelTest, TileShownThreeTimesOpensOnceATapAndKeepsFiveLinks) {
  ads->IsMoreGamesOn = 1;
  Tiles({true, true, true, true, true, true, true});
  // Showing the menu three times would add three click actions if the tile added one at each
  // activation, and a single tap would then open three links.
  for (int i = 0; i < 3; ++i) ShowMenu();
  auto* tile = menu->transform().FindDeep("Slot3")->sceneObject().GetComponent<Internaladvertisement>();
  ASSERT_TRUE(tile->tileShown());
  tile->Button->Press();
  // Slot 3 takes entry 2, hence Store(102).
  EXPECT_EQ(opened, std::vector<std::string>{Store(102)});
  EXPECT_EQ(tile->linksOpened, 1);
  // The feed has seven entries but the tile keeps the first five, so its last link is entry 4,
  // Store(104).
  EXPECT_EQ(tile->Gamenavigationlinks.back(), Store(104));
}

TEST_F(SocialPanelTest, TileBeforeTheFeedHoldsTheSceneLinkEverywhere) {
  ShowMenu();
  auto* tile = menu->transform().FindDeep("Slot2")->sceneObject().GetComponent<Internaladvertisement>();
  EXPECT_FALSE(tile->tileShown());
  for (const std::string& link : tile->Gamenavigationlinks) EXPECT_EQ(link, tile->Gamenavigationlinks[0]);
  // The link held before the feed arrives must itself pass the link check. The null second
  // argument shows that a caller may leave out the reason.
  EXPECT_TRUE(PromoLinkAllowed(tile->Gamenavigationlinks[0], nullptr));
}

// --- Follow operations and their buttons

TEST_F(SocialPanelTest, FollowOperationsOpenStoreAndPayOnlyWhenAsked) {
  // The url function returns a reference so that the test can swap the page link on AdManager in
  // place and put the good one back afterwards.
  struct Op {
    const char* name;
    std::function<void(AdManager&, int)> op;
    std::function<std::string&(AdManager&)> url;
    const char* key;
  };
  const Op ops[] = {
      {"FBLike", [](AdManager& a, int c) { a.FBLike(c); }, [](AdManager& a) -> std::string& { return a.FacebookPageUrl; },
       AdManager::kFacebookUsedKey},
      {"YoutubeSubscribe", [](AdManager& a, int c) { a.YoutubeSubscribe(c); },
       [](AdManager& a) -> std::string& { return a.YoutubeChannelUrl; }, AdManager::kYoutubeUsedKey},
      {"TwitterFollow", [](AdManager& a, int c) { a.TwitterFollow(c); },
       [](AdManager& a) -> std::string& { return a.TwitterPageUrl; }, AdManager::kTwitterUsedKey},
      {"InstagramFollow", [](AdManager& a, int c) { a.InstagramFollow(c); },
       [](AdManager& a) -> std::string& { return a.InstagramPageUrl; }, AdManager::kInstagramUsedKey},
  };
  for (const auto& o : ops) {
    // With 0 coins the page still opens and is still marked as followed, but the total stays at
    // 10; with 250 it ends at 260.
    for (int coins : {0, 250}) {
      SCOPED_TRACE(std::string(o.name) + " " + std::to_string(coins));
      Preferences::DeleteKey(o.key);
      opened.clear();
      SV::iTotalCoins(10);
      o.op(*ads, coins);
      EXPECT_EQ(opened, std::vector<std::string>{o.url(*ads)});
      EXPECT_EQ(Preferences::GetString(o.key), "true");
      // Waits past the two-second delay, so the check also shows that nothing is paid late when no
      // coins were asked for.
      Seconds(2.1);
      EXPECT_EQ(SV::iTotalCoins(), 10 + coins);
    }
    // A page that cannot be opened is neither marked nor paid.
    SCOPED_TRACE(std::string(o.name) + " bad link");
    const std::string good = o.url(*ads);
    // An empty link and one with a refused character must both end the operation before anything
    // is stored.
    for (const std::string& bad : {std::string(), std::string("https://example.com/a;b")}) {
      Preferences::DeleteKey(o.key);
      opened.clear();
      o.url(*ads) = bad;
      o.op(*ads, 250);
      Seconds(2.1);
      EXPECT_TRUE(opened.empty());
      EXPECT_FALSE(Preferences::HasKey(o.key));
      // The 260 is 10 + 250 from the last good round. It has to be unchanged after the wait, since
      // a payment would arrive two seconds late.
      EXPECT_EQ(SV::iTotalCoins(), 260);
    }
    o.url(*ads) = good;
    SV::iTotalCoins(0);
  }
}

TEST_F(SocialPanelTest, FollowButtonsCallTheirOperation) {
  ShowMenu();
  Frames(1);  // the buttons take their click action when first started
  const struct {
    const char* button;
    // A pointer to member, because the rows are written without an object; ads->*c.url reads the
    // link from the live AdManager.
    std::string AdManager::*url;
    const char* key;
  } cases[] = {
      {"Facebook", &AdManager::FacebookPageUrl, AdManager::kFacebookUsedKey},
      {"Youtube", &AdManager::YoutubeChannelUrl, AdManager::kYoutubeUsedKey},
      {"Twitter", &AdManager::TwitterPageUrl, AdManager::kTwitterUsedKey},
      {"Instagram", &AdManager::InstagramPageUrl, AdManager::kInstagramUsedKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    opened.clear();
    // Looked up from Follow, because the social panel has buttons for the same networks and those
    // would also move the panel's turn.
    eng::Transform* b = menu->transform().FindDeep("Follow")->Find(c.button);
    ASSERT_NE(b, nullptr);
    b->sceneObject().GetComponent<eng::ui::Button>()->Press();
    EXPECT_EQ(opened, std::vector<std::string>{ads->*c.url});
    EXPECT_EQ(Preferences::GetString(c.key), "true");
  }
}

}  // namespace
