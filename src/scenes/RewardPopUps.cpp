/*
 * Builds five pop-up pages on the shared canvas and connects them to AdManager. Each Build
 * function makes a page, puts its handler component on it and fills a common panel; all but the
 * level-fail one hand parts of the panel to the handler. Button clicks, AdManager's links and the
 * script command find a handler through its static instance at the moment of the call, so they do
 * nothing or fall back once that handler is gone. CreateRewardPopUps runs during the scene's build
 * and needs the AdManager object to be in the scene already, otherwise the pages stay unlinked.
 */
#include "scenes/RewardPopUps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/CoinsClaimPopHandler.h"
#include "ads/LevelFailSample.h"
#include "ads/PreLFPage.h"
#include "ads/RatePopHandler.h"
#include "ads/RewardCallbacksHandler.h"
#include "ads/SharePopHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "scenes/MenuLook.h"
#include "services/XMLLoadHandler.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Texture.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
namespace ui = eng::ui;
namespace m = menu;

namespace {

// All the pop-ups share this panel size, so the offsets and widths below have to fit inside it.
constexpr Vec2 kPanelSize{780, 470};
constexpr Vec2 kCloseSize{76, 76};
constexpr Vec2 kCloseAt{-18, -18};  // from the panel's top-right corner
constexpr int kStars = 5;
constexpr float kStarSize = 96.f;
// Measured from centre to centre: with stars 96 wide, 28 is left between neighbours.
constexpr float kStarGap = 124.f;

// A five-pointed white star (tinted by the image colour); made once per run.
std::shared_ptr<ui::Sprite> StarSprite() {
  // The lambda runs on the first call only; later calls share the sprite, so the grey stars and
  // their gold copies use one texture.
  static const std::shared_ptr<ui::Sprite> sprite = [] {
    const int n = 96;
    const float c = n * 0.5f, outer = n * 0.48f, inner = outer * 0.45f;
    std::vector<float> xs, ys;
    // Ten corners alternate between the outer and inner radius, starting at minus a quarter turn
    // and stepping 36 degrees, so the outline closes after a full turn.
    for (int i = 0; i < 10; ++i) {
      const float r = i % 2 == 0 ? outer : inner;
      const float a = -1.5707963f + i * 0.62831853f;
      xs.push_back(c + r * std::cos(a));
      ys.push_back(c + r * std::sin(a));
    }
    // Even-odd test: each edge crossed to the right of the point flips the result. An edge counts
    // only if its ends lie on different sides of y, which also keeps level edges away from the
    // division. Starting j at the last corner includes the closing edge.
    auto inside = [&](float x, float y) {
      bool in = false;
      for (size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++)
        if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) in = !in;
      return in;
    };
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Four samples a pixel, for a smooth edge.
        int hits = 0;
        for (float sy : {0.25f, 0.75f})
          for (float sx : {0.25f, 0.75f}) hits += inside(x + sx, (n - 1 - y) + sy);
        // Only alpha is written; the colour bytes keep the 255 they were filled with. Zero to four
        // hits give 0, 63, 127, 191 or 255.
        px[(size_t(y) * n + x) * 4 + 3] = uint8_t(hits * 255 / 4);
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
  }();
  return sprite;
}

// Returns the button so that a handler can keep it; the rate pop-up ignores the result.
SceneObject* CloseButton(SceneObject& panel, std::function<void()> onClick) {
  return m::Button(panel, "Close", "X", m::kTopRight, kCloseSize, kCloseAt, std::move(onClick), m::kButtonDark, 34);
}

// A pop-up page: the dimmer under a panel with a title. Returns the panel.
SceneObject* PopUpPanel(SceneObject& page, const std::string& title) {
  m::Dim(page);
  SceneObject* panel = m::Panel(page, "Panel", kPanelSize);
  m::Label(*panel, "Title", title, m::kTop, {560, 70}, {0, -24}, 44, m::kGold);
  return panel;
}

// Both labels are created empty and passed to the handler, while the video button's text is fixed
// here from extraCoins. The OK button doubles as the handler's CloseBtn.
void BuildCoinsClaim(SceneObject& canvas, int extraCoins) {
  SceneObject* page = m::Page("CoinsClaimPopUp", canvas);
  auto* h = page->AddComponent<CoinsClaimPopHandler>();
  SceneObject* panel = PopUpPanel(*page, "REWARD");
  h->PopUp = panel;
  h->Desc = m::Label(*panel, "Desc", "", m::kCenter, {700, 60}, {0, 80}, 32);
  h->RewardDesc = m::Label(*panel, "RewardDesc", "", m::kCenter, {700, 70}, {0, 10}, 40, m::kGold);
  m::Button(*panel, "WatchVideo", "WATCH VIDEO +" + std::to_string(extraCoins), m::kBottom, {340, 84}, {-180, 40},
            [] { if (CoinsClaimPopHandler::instance) CoinsClaimPopHandler::instance->WatchVideoClick(); }, m::kGreen, 30);
  h->CloseBtn = m::Button(*panel, "Close", "OK", m::kBottom, {300, 84}, {180, 40},
                          [] { if (CoinsClaimPopHandler::instance) CoinsClaimPopHandler::instance->Close(); });
}

void BuildRate(SceneObject& canvas) {
  SceneObject* page = m::Page("RatePopUp", canvas);
  auto* h = page->AddComponent<RatePopHandler>();
  h->StoreLink = RatePopHandler::StoreLinkFor(std::string(kApplicationIdentifier));
  SceneObject* panel = PopUpPanel(*page, "RATE US");
  h->PopUp = panel;
  h->Desc = m::Label(*panel, "Desc", "Enjoying the game? Tell us with the stars.", m::kCenter, {580, 80}, {0, 88}, 30);
  SceneObject* row = m::Place(m::Child("Stars", *panel), m::kCenter, {kStarGap * kStars, kStarSize}, {0, -5});
  for (int i = 0; i < kStars; ++i) {
    // The handler counts stars from 1, and the click callback copies this value because it
    // outlives the loop.
    const int count = i + 1;
    // Centres the row on zero: with five stars, i = 0 gives (0 - 2) * 124 = -248, i = 2 gives 0
    // and i = 4 gives 248.
    const float x = (i - (kStars - 1) * 0.5f) * kStarGap;
    SceneObject* star = m::Place(m::Child("Star" + std::to_string(count), *row), m::kCenter, {kStarSize, kStarSize},
                                 {x, 0});
    m::AddImage(star, m::kGrey, true)->sprite = StarSprite();
    star->AddComponent<ui::Button>()->onClick.AddListener(
        [count] { if (RatePopHandler::instance) RatePopHandler::instance->StarClick(count); });
    // The gold copy is a child of the grey star, so it can be switched on its own while the grey
    // one keeps the button.
    SceneObject* lit = m::Page("Lit", *star);
    m::AddImage(lit, m::kGold, false)->sprite = StarSprite();
    // Pushed from left to right, so FillStars[0] belongs to the star that reports 1. Keep this
    // order if the loop changes.
    h->FillStars.push_back(lit);
  }
  // RATE and THANK YOU have the same size and place, so they cover each other if both are active;
  // the handler gets both pointers.
  h->RateBtn = m::Button(*panel, "Rate", "RATE", m::kBottom, {300, 84}, {0, 40},
                         [] { if (RatePopHandler::instance) RatePopHandler::instance->RateClick(); }, m::kGreen);
  h->ThankYouBtn = m::Button(*panel, "ThankYou", "THANK YOU", m::kBottom, {300, 84}, {0, 40},
                             [] { if (RatePopHandler::instance) RatePopHandler::instance->ThankYouClick(); });
  CloseButton(*panel, [] { if (RatePopHandler::instance) RatePopHandler::instance->Close(); });
}

void BuildShare(SceneObject& canvas) {
  SceneObject* page = m::Page("SharePopUp", canvas);
  auto* h = page->AddComponent<SharePopHandler>();
  SceneObject* panel = PopUpPanel(*page, "SHARE");
  h->PopUp = panel;
  h->Desc = m::Label(*panel, "Desc", "Share the game with your friends.", m::kCenter, {700, 120}, {0, 40}, 30);
  m::Button(*panel, "Share", "SHARE", m::kBottom, {320, 84}, {0, 40},
            [] { if (SharePopHandler::instance) SharePopHandler::instance->ShareClick(); }, m::kGreen);
  h->CloseBtn = CloseButton(*panel, [] { if (SharePopHandler::instance) SharePopHandler::instance->Close(); });
}

void BuildPreFail(SceneObject& canvas) {
  SceneObject* page = m::Page("PreLFPage", canvas);
  auto* h = page->AddComponent<PreLFPage>();
  SceneObject* panel = PopUpPanel(*page, "MISSION FAILED");
  h->PopUp = panel;
  h->Desc = m::Label(*panel, "Desc", "", m::kCenter, {700, 120}, {0, 40}, 30);
  // Turns a PreLFPage method into a click callback. The method pointer is copied into the
  // callback, and the instance is looked up on each click, so a click without a page does nothing.
  auto press = [](void (PreLFPage::*op)()) {
    return [op] { if (PreLFPage::instance) (PreLFPage::instance->*op)(); };
  };
  h->WatchToContinueBtn = m::Button(*panel, "WatchToContinue", "WATCH TO CONTINUE", m::kBottom, {380, 84}, {0, 40},
                                    press(&PreLFPage::WatchVideoBtnClick), m::kGreen, 30);
  // RESUME and CONTINUE run the same method and differ only in text and colour. Along with the
  // video button they sit at the same bottom offset, so showing more than one would stack them.
  h->ResumeAlwaysBtn = m::Button(*panel, "ResumeAlways", "RESUME", m::kBottom, {320, 84}, {0, 40},
                                 press(&PreLFPage::ContinueBtnClick));
  h->ContinueBtn = m::Button(*panel, "Continue", "CONTINUE", m::kBottom, {320, 84}, {0, 40},
                             press(&PreLFPage::ContinueBtnClick), m::kGreen);
  h->CloseBtn = CloseButton(*panel, press(&PreLFPage::Close));
}

// This handler is given no pointers to its panel or button, unlike the other four.
void BuildLevelFail(SceneObject& canvas) {
  SceneObject* page = m::Page("LevelFailSample", canvas);
  page->AddComponent<LevelFailSample>();
  SceneObject* panel = PopUpPanel(*page, "LEVEL FAILED");
  m::Button(*panel, "Ok", "OK", m::kBottom, {300, 84}, {0, 40},
            [] { if (LevelFailSample::instance) LevelFailSample::instance->Close(); });
}

}  // namespace

void CreateRewardPopUps(SceneObject& canvas) {
  BuildCoinsClaim(canvas, kExtraVideoCoins);
  BuildRate(canvas);
  BuildShare(canvas);
  BuildPreFail(canvas);
  BuildLevelFail(canvas);

  // Inside the scene's build AdManager is not created yet: its object is found by name.
  SceneObject* adsGo = eng::Engine::Get().FindByName("AdManager", true);
  AdManager* ads = adsGo ? adsGo->GetComponent<AdManager>() : nullptr;
  // The pages already exist at this point; without AdManager only the links, the reward handler
  // and the coin amount are left out.
  if (!ads) {
    eng::Log::Warning("start-up: no AdManager for the reward pop-ups");
    return;
  }
  // The check keeps a second handler off the object if it already carries one.
  if (!adsGo->GetComponent<RewardCallbacksHandler>()) adsGo->AddComponent<RewardCallbacksHandler>();
  // The same constant is printed on the WATCH VIDEO button, so the offer and this amount stay
  // equal.
  ads->RewardToWatchAnotherVideo = kExtraVideoCoins;
  // AdManager is told the check is done when the pop-up is missing, so that its flow goes on
  // without an answer from the player.
  ads->links.openRatePopUp = [] {
    if (RatePopHandler::instance) {
      RatePopHandler::instance->Open();
    } else if (AdManager::instance) {
      eng::Log::Warning("the rate pop-up is gone; continuing without it");
      AdManager::instance->RatePopupCheckDone();
    }
  };
  // No fallback here: without the handler the request is dropped.
  ads->links.openSharePopUp = [] {
    if (SharePopHandler::instance) SharePopHandler::instance->Open();
  };
  // A living handler gets the result whether or not the video was rewarded. The fallback pays only
  // for a rewarded video whose type is Coins; any other case without a handler does nothing.
  ads->links.videoRewardCallback = [](bool isRewarded) {
    if (RewardCallbacksHandler::instance) {
      RewardCallbacksHandler::instance->VideoRewardCallback(isRewarded);
    } else if (isRewarded && AdManager::instance && AdManager::instance->VideoRewardType == RewardType::Coins) {
      // The player watched: the coins are paid even without the handler.
      AddToTotalCoins(AdManager::instance->VideoRewardCoins);
    }
  };
}

namespace {

// popup coins N | rate | share | prelf: opens that pop-up as its caller would (the coin claim only
// shows N; it pays nothing).
eng::CommandResult PopUpCommand(const std::vector<std::string>& args) {
  const std::string which = args.empty() ? "" : args[0];
  // Each branch tests the word, the exact argument count and the instance it needs, so a failure
  // of any of them ends in the shared usage message.
  if (which == "coins" && args.size() == 2 && CoinsClaimPopHandler::instance) {
    int coins = 0;
    try {
      // std::stoi throws when it finds no number and when the value does not fit an int; both are
      // caught and become a failed command.
      coins = std::stoi(args[1]);
    } catch (const std::exception&) {
      return eng::CommandResult::Fail("popup coins: '" + args[1] + "' is no number");
    }
    CoinsClaimPopHandler::instance->Open(coins, RewardDescType::WatchVideo);
  } else if (which == "rate" && args.size() == 1 && AdManager::instance) {
    // Rate and share go through AdManager, which exercises its links too, while coins and prelf
    // open their handlers directly.
    AdManager::instance->ShowRatePopUp();
  } else if (which == "share" && args.size() == 1 && AdManager::instance) {
    AdManager::instance->ShowSharePopUp();
  } else if (which == "prelf" && args.size() == 1 && PreLFPage::instance) {
    PreLFPage::instance->Open();
  } else {
    return eng::CommandResult::Fail("usage: popup coins N | rate | share | prelf (with the start-up's pop-ups)");
  }
  return eng::CommandResult::Ok();
}

}  // namespace

// The command looks up its instances when it runs, so it can be registered before the pop-ups are
// built.
void RegisterRewardPopUps() {
  eng::ScriptCommands::Register("popup", "popup coins N | rate | share | prelf", PopUpCommand);
  RegisterCoinsClaimPopDump();
  RegisterRatePopDump();
  RegisterSharePopDump();
  RegisterPreLFPageDump();
}

}  // namespace scenes
