/*
 * Builds the promotion views by creating UI objects, adding a handler component to each view and
 * storing the built images, texts and buttons in that handler's fields. The two overlay canvases
 * come from CreatePromoCanvases, while BuildMenuPromotion hangs its views under the page it is
 * given. Clicks on the overlays and the social panel look up the handler's static instance when
 * they happen, and do nothing if it is null. Promotion tiles and follow buttons get an empty click
 * here, because their own components add the action. Views that must wait for content start
 * inactive.
 */
#include "scenes/MenuPromo.h"

#include <iterator>
#include <string>

#include "ads/AdManager.h"
#include "ads/FBLikeHandler.h"
#include "ads/InstagramFollowHandler.h"
#include "ads/KeepAliveOnLoad.h"
#include "ads/TwitterFollowHandler.h"
#include "ads/YoutubeSubscribeHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "scenes/MenuLook.h"
#include "services/Internaladvertisement.h"
#include "services/MenuAdPageHandler.h"
#include "services/MoreGamesHandler.h"
#include "services/SocialBtnsController.h"
#include "services/XMLLoadHandler.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;
using namespace scenes::menu;

namespace {

// The menu-ad page covers every page and pop-up; the more-games view lies over the result pages
// but under the fade overlay (900) and the shared pop-ups (950).
constexpr int kMenuAdSortOrder = 960;
constexpr int kMoreGamesSortOrder = 890;

// The maker's pages and the store page a promotion tile opens before the feed arrives.
constexpr const char* kFacebookPage = "https://www.facebook.com/sniperstrikegames";
constexpr const char* kYoutubeChannel = "https://www.youtube.com/@sniperstrikegames";
constexpr const char* kTwitterPage = "https://twitter.com/sniperstrikegame";
constexpr const char* kInstagramPage = "https://www.instagram.com/sniperstrikegames";
constexpr const char* kDefaultPromotedGame = "https://play.google.com/store/apps/details?id=com.sniperstrike.desert";

// One amount for all four networks; it is copied into each reward field of the social controller.
constexpr int kFollowCoins = 500;
constexpr int kMoreGamesTiles = XMLLoadHandler::kMoreGamesTiles;

ui::Canvas* LongLivedCanvas(const std::string& name, int sortOrder) {
  SceneObject* root = ui::CreateUIObject(name);
  root->AddComponent<KeepAliveOnLoad>();
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->expand = true;
  canvas->sortOrder = sortOrder;
  return canvas;
}

// A picture that is a button: a dark frame taking presses, the picture inside it.
ui::Image* PictureButton(SceneObject& go, Vec2 size, float inset, std::function<void()> onClick,
                         const Vec4& frame = kPanel) {
  AddImage(&go, frame, true);
  go.AddComponent<ui::Button>()->onClick.AddListener(std::move(onClick));
  // The inset comes off both sides: a 190 square tile with an inset of 5 holds a 180 square
  // picture. The picture ignores presses, so they land on the frame, which carries the button.
  SceneObject* pic = Place(Child("Picture", go), kCenter, size - Vec2(2.f * inset), {0.f, 0.f});
  ui::Image* img = AddImage(pic, kWhite, false);
  img->preserveAspect = true;
  // Callers get the inner picture, not the frame; to reach the button they must ask the object
  // they passed in.
  return img;
}

void BuildMenuAdPage(SceneObject& root) {
  SceneObject* page = Page("MenuAdPage", root);
  auto* h = page->AddComponent<MenuAdPageHandler>();
  Dim(*page);
  SceneObject* frame = Panel(*page, "Frame", {1100.f, 680.f});
  // Panel returns its edge object, so this is the image of the gold edge. The advert itself goes
  // into MenuAdImgNew.
  h->MenuAdImg = frame->GetComponent<ui::Image>();
  frame->AddComponent<ui::CanvasGroup>();
  Label(*frame, "Title", "MORE FROM OUR STUDIO", kTopLeft, {600.f, 60.f}, {40.f, -20.f}, 34, kGold)->alignment =
      ui::TextAnchor::MiddleLeft;
  // 16:9, as the feed's landscape pictures are.
  SceneObject* picture = Place(Child("Picture", *frame), kCenter, {960.f, 540.f}, {0.f, -30.f});
  // With no inset the picture is as large as its frame, so the dark frame shows only where a
  // picture of another shape leaves bars. The 680 high panel keeps (680 - 540) / 2 + 30 = 100
  // units above the picture for the title and the close button.
  h->MenuAdImgNew = PictureButton(*picture, {960.f, 540.f}, 0.f, [] {
    if (MenuAdPageHandler::instance) MenuAdPageHandler::instance->MenuAdClick();
  });
  h->CloseBtn = Button(*frame, "CloseBtn", "X", kTopRight, {kMinTouch + 8.f, kMinTouch + 8.f}, {-10.f, -10.f}, [] {
    if (MenuAdPageHandler::instance) MenuAdPageHandler::instance->Close();
  }, kButtonDark, 40);
}

// Panel always centres what it makes, so the view is placed a second time to move it to the left
// edge. Both calls must use the same size, since the panel's fill and rounded sprites are made for
// the first one.
void BuildMoreGamesView(SceneObject& root) {
  // On the left of the mission-complete page's panel (760 wide, centred); its rifle gift takes
  // the right.
  SceneObject* view = Place(Panel(root, "MoreGamesView", {220.f, 330.f}), kLeft, {220.f, 330.f}, {20.f, 0.f});
  auto* h = view->AddComponent<MoreGamesHandler>();
  Label(*view, "Title", "MORE GAMES", kTop, {210.f, 50.f}, {0.f, -10.f}, 30, kGold);
  // The tiles all lie on the same spot and start inactive, so only one should be shown at a time.
  // MGImages and MGList are filled in step, which makes the index given to MGBtnClick valid for
  // both.
  for (int i = 0; i < kMoreGamesTiles; ++i) {
    SceneObject* tile = Place(Child("Tile" + std::to_string(i), *view), kTop, {190.f, 190.f}, {0.f, -66.f});
    h->MGImages.push_back(PictureButton(*tile, {190.f, 190.f}, 5.f, [i] {
      if (MoreGamesHandler::instance) MoreGamesHandler::instance->MGBtnClick(i);
    }, kPanelEdge));
    h->MGList.push_back(tile);
    tile->SetActive(false);
  }
  Label(*view, "Hint", "TAP TO PLAY", kBottom, {210.f, 50.f}, {0.f, 12.f}, 26, kWhite);
}

}  // namespace

void CreatePromoCanvases() {
  // A second call leaves everything as it is, page links included. The search by name also catches
  // a canvas whose handler has not set its instance yet.
  if (MenuAdPageHandler::instance || eng::Engine::Get().FindByName("MenuAdCanvas", true)) return;
  eng::Engine& e = eng::Engine::Get();
  // The batch must be open before the first component is added: the builders set handler fields
  // after AddComponent, and the components have to see them when they are created.
  eng::Engine::Batch batch(e);
  BuildMenuAdPage(LongLivedCanvas("MenuAdCanvas", kMenuAdSortOrder)->sceneObject());
  BuildMoreGamesView(LongLivedCanvas("MoreGamesCanvas", kMoreGamesSortOrder)->sceneObject());
  // Inside the scene's build AdManager is not created yet: its object is found by name.
  SceneObject* adsGo = e.FindByName("AdManager", true);
  if (AdManager* ads = adsGo ? adsGo->GetComponent<AdManager>() : nullptr) {
    ads->FacebookPageUrl = kFacebookPage;
    ads->YoutubeChannelUrl = kYoutubeChannel;
    ads->TwitterPageUrl = kTwitterPage;
    ads->InstagramPageUrl = kInstagramPage;
  } else {
    eng::Log::Warning("start-up: no AdManager for the maker's page links");
  }
}

void BuildMenuPromotion(SceneObject& page) {
  // Five tiles in the free band between Play and the bottom row.
  SceneObject* tiles = Place(Child("Promotion", page), kCenter, {584.f, 104.f}, {0.f, -150.f});
  const Games slots[] = {Games::Game1, Games::Game2, Games::Game3, Games::Game4, Games::Game5};
  // Centres are 120 apart, from -240 to 240, so 104 wide tiles leave gaps of 16 and fill the row's
  // 584 exactly (4 * 120 + 104).
  for (int i = 0; i < int(std::size(slots)); ++i) {
    SceneObject* slot = Place(Child("Slot" + std::to_string(i + 1), *tiles), kCenter, {104.f, 104.f},
                              {(i - 2) * 120.f, 0.f});
    auto* ad = slot->AddComponent<Internaladvertisement>();
    ad->Advertisementgames = slots[i];
    ad->Gamenavigationlinks.fill(kDefaultPromotedGame);
    SceneObject* tile = Page("Tile", *slot);
    ad->Tile = tile;
    // The tile adds its click action itself, once.
    ad->Gameimage = PictureButton(*tile, {104.f, 104.f}, 4.f, [] {});
    // PictureButton put the button on the tile itself, while the advertisement component sits on
    // the slot above it.
    ad->Button = tile->GetComponent<ui::Button>();
  }

  // The social panel: one network's follow button at a time, in the lower right corner.
  const Vec2 socialSize{260.f, 96.f};
  SceneObject* social = Place(Child("Social", page), kBottomRight, socialSize, {-40.f, 36.f});
  auto* s = social->AddComponent<SocialBtnsController>();
  s->FBRewardCoins = s->YoutubeRewardCoins = s->TwitterRewardCoins = s->InstagramRewardCoins = kFollowCoins;
  // The last two members point at the controller's own fields, so the loop below can store each
  // network's button and coin text without a case per network.
  struct Net {
    const char* name;
    const char* caption;
    Vec4 color;
    void (SocialBtnsController::*click)();
    SceneObject** btn;
    ui::Text** coins;
  };
  const Net nets[] = {
      {"FacebookBtn", "FACEBOOK", Vec4(0.23f, 0.35f, 0.6f, 1.f), &SocialBtnsController::FacebookBtnClick,
       &s->FacebookBtn, &s->FBCoinsTxt},
      {"YoutubeBtn", "YOUTUBE", Vec4(0.8f, 0.12f, 0.12f, 1.f), &SocialBtnsController::YoutubeBtnClick,
       &s->YoutubeBtn, &s->YoutubeCoinsTxt},
      {"TwitterBtn", "TWITTER", Vec4(0.11f, 0.56f, 0.85f, 1.f), &SocialBtnsController::TwitterBtnClick,
       &s->TwitterBtn, &s->TwitterCoinsTxt},
      {"InstagramBtn", "INSTAGRAM", Vec4(0.7f, 0.2f, 0.55f, 1.f), &SocialBtnsController::InstagramBtnClick,
       &s->InstagramBtn, &s->InstagramCoinsTxt},
  };
  for (const Net& n : nets) {
    // The click action outlives the local table, so it keeps its own copy of the member pointer
    // rather than a reference to the entry.
    auto click = n.click;
    // The four buttons share one place and size. The built-in caption stays empty because separate
    // labels show the name and the reward.
    SceneObject* b = Button(*social, n.name, "", kCenter, socialSize, {0.f, 0.f}, [click] {
      if (SocialBtnsController::instance) (SocialBtnsController::instance->*click)();
    }, n.color, 28);
    Label(*b, "Caption", n.caption, kTop, {socialSize.x - 10.f, 44.f}, {0.f, -6.f}, 30, kWhite)->raycastTarget = false;
    ui::Text* coins = Label(*b, "Coins", "", kBottom, {150.f, 40.f}, {20.f, 6.f}, 30, kGold);
    coins->raycastTarget = false;
    // Left alignment keeps the number beside the plus sign however many digits it has.
    coins->alignment = ui::TextAnchor::MiddleLeft;
    Label(*b, "Plus", "+", kBottom, {40.f, 40.f}, {-60.f, 6.f}, 30, kGold)->raycastTarget = false;
    *n.btn = b;
    *n.coins = coins;
    // Hidden only after its labels are built; the controller holds the pointer needed to show it.
    b->SetActive(false);
  }

  // The maker's four pages, one button each; they pay nothing (the social panel does). Each
  // handler adds its click action to its button when first started.
  SceneObject* follow = Place(Child("Follow", page), kBottomLeft, {160.f, 160.f}, {40.f, 36.f});
  // Each entry names its handler type through a function without captures, so one loop can add
  // four different components. The colours are taken from the table above by position, so
  // reordering that table would change them here.
  const struct {
    const char* name;
    const char* caption;
    Vec2 anchor;
    Vec4 color;
    void (*addHandler)(SceneObject&);
  } buttons[] = {
      {"Facebook", "FB", kTopLeft, nets[0].color, [](SceneObject& go) { go.AddComponent<FBLikeHandler>(); }},
      {"Youtube", "YT", kTopRight, nets[1].color, [](SceneObject& go) { go.AddComponent<YoutubeSubscribeHandler>(); }},
      {"Twitter", "TW", kBottomLeft, nets[2].color, [](SceneObject& go) { go.AddComponent<TwitterFollowHandler>(); }},
      {"Instagram", "IG", kBottomRight, nets[3].color,
       [](SceneObject& go) { go.AddComponent<InstagramFollowHandler>(); }},
  };
  for (const auto& b : buttons)
    b.addHandler(*Button(*follow, b.name, b.caption, b.anchor, {kMinTouch + 4.f, kMinTouch + 4.f}, {0.f, 0.f}, [] {},
                         b.color, 30));
}

void RegisterPromoDumps() {
  RegisterMenuAdPageDump();
  RegisterMoreGamesDump();
  RegisterSocialBtnsDump();
  RegisterInternaladvertisementDump();
}

}  // namespace scenes
