// The two coin gifts of the menu: the daily bonus pop-up (the streak's six days, the countdown to
// midnight, Claim and Close) and the daily reward pop-up (three looks, Claim and Watch video).
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "menu/DailyBonusScript.h"
#include "menu/DailyBonusUIHandler.h"
#include "menu/Dailyrewardscript.h"
#include "menu/PopUpAnimationHandler.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

// A Panel() in other colours: its rim and its fill.
SceneObject* Plate(SceneObject& parent, const std::string& name, Vec2 size, Vec2 pos, const Vec4& rim,
                   const Vec4& fill) {
  SceneObject* p = menu::Panel(parent, name, size, pos);
  p->GetComponent<ui::Image>()->color = rim;
  if (eng::Transform* f = p->transform().Find("Fill")) f->sceneObject().GetComponent<ui::Image>()->color = fill;
  return p;
}

// A coin: a gold disc in an orange rim (a panel's corners make a disc at this size).
constexpr float kCoin = 52.f;
SceneObject* Coin(SceneObject& parent, const std::string& name, Vec2 pos) {
  SceneObject* c = Plate(parent, name, {kCoin, kCoin}, pos, menu::kButton, menu::kGold);
  c->GetComponent<ui::Image>()->raycastTarget = false;
  return c;
}

// A little pile of coins around `pos`, the top one last.
SceneObject* CoinPile(SceneObject& parent, Vec2 pos) {
  SceneObject* pile = menu::Place(menu::Child("Coins", parent), menu::kCenter, {3 * kCoin, 2 * kCoin}, pos);
  Coin(*pile, "Left", {-0.55f * kCoin, -0.3f * kCoin});
  Coin(*pile, "Right", {0.55f * kCoin, -0.3f * kCoin});
  Coin(*pile, "Top", {0.f, 0.3f * kCoin});
  return pile;
}

// The daily bonus panel is 1000 x 600 around the screen's centre; its rows from the top: title,
// subtitle, the six days (each with its "TODAY" marker above it), the countdown, Claim.
const Vec2 kBonusPanel{1000.f, 600.f};
const Vec2 kDayTile{140.f, 200.f};
constexpr float kDayGap = 16.f;
constexpr float kDaysY = 30.f;

struct DayTile {
  SceneObject* tile;
  ui::Image* marker;
};

DayTile BuildDay(SceneObject& days, int day) {
  SceneObject* tile = menu::Place(menu::Child("Day" + std::to_string(day), days), menu::kLeft, kDayTile,
                                  {(day - 1) * (kDayTile.x + kDayGap), 0.f});
  // The marker, behind the tile: a gold glow around it and a tag above it.
  SceneObject* marker = Plate(*tile, "Today", kDayTile + Vec2(16.f), {0.f, 0.f}, menu::kGold, menu::kGold);
  SceneObject* tag = Plate(*marker, "Tag", {116.f, 34.f}, {0.f, kDayTile.y / 2 + 17.f}, menu::kGold, menu::kGreen);
  menu::Label(*tag, "Label", "TODAY", menu::kCenter, {110.f, 30.f}, {0.f, 0.f}, 20);
  SceneObject* body = menu::Panel(*tile, "Body", kDayTile);
  menu::Label(*body, "Day", "DAY " + std::to_string(day), menu::kCenter, {130.f, 36.f}, {0.f, 66.f}, 24);
  Coin(*body, "Coin", {0.f, 8.f});
  menu::Label(*body, "Amount", std::to_string(DailyBonusUIHandler::DayAmount(day)), menu::kCenter, {130.f, 44.f},
              {0.f, -60.f}, 32, menu::kGold);
  return {tile, marker->GetComponent<ui::Image>()};
}

// One look of the daily reward: the panel with its title, a coin, the amount and a line.
SceneObject* BuildRewardVariant(SceneObject& page, int index, const std::string& title, const std::string& line,
                                const Vec4& rim) {
  SceneObject* v = Plate(page, "Variant" + std::to_string(index), {760.f, 520.f}, {0.f, 0.f}, rim, menu::kPanel);
  menu::Label(*v, "Title", title, menu::kCenter, {600.f, 60.f}, {0.f, 205.f}, 44, rim);
  CoinPile(*v, {0.f, 85.f});
  menu::Label(*v, "Amount", std::to_string(Dailyrewardscript::kClaimCoins) + " COINS", menu::kCenter, {600.f, 56.f},
              {0.f, -22.f}, 42, menu::kGold);
  menu::Label(*v, "Line", line, menu::kCenter, {680.f, 40.f}, {0.f, -95.f}, 24, menu::kGrey);
  return v;
}

}  // namespace

SceneObject* BuildDailyBonusPopup(SceneObject& canvas, MenuButton menuButton) {
  // Evaluated when the scene's batch closes, before any page opens.
  menu::Child("DailyBonusScript", canvas)->AddComponent<DailyBonusScript>();

  SceneObject* page = menu::Page("DailyBonus", canvas);
  auto* fade = page->AddComponent<ui::CanvasGroup>();
  fade->alpha = 0.f;  // the entry fades it in
  menu::Dim(*page);
  SceneObject* panel = menu::Panel(*page, "Panel", kBonusPanel);
  menu::Label(*panel, "Title", "DAILY BONUS", menu::kCenter, {560.f, 56.f}, {0.f, 250.f}, 46, menu::kGold);
  menu::Label(*panel, "Subtitle", "Come back every day: each day in a row pays more", menu::kCenter, {760.f, 30.f},
              {0.f, 200.f}, 22, menu::kGrey);

  const float rowWidth = 6 * kDayTile.x + 5 * kDayGap;
  SceneObject* days = menu::Place(menu::Child("Days", *panel), menu::kCenter, {rowWidth, kDayTile.y}, {0.f, kDaysY});
  std::vector<ui::Image*> markers;
  for (int d = 1; d <= 6; ++d) markers.push_back(BuildDay(*days, d).marker);

  ui::Text* timer = menu::Label(*panel, "Timer", "", menu::kCenter, {820.f, 90.f}, {0.f, -130.f}, 28);

  auto* view = page->AddComponent<DailyBonusUIHandler>();
  view->_TodayButton = markers;
  view->_ClaimBonusTimer = timer;

  // Claim pays, then closes the pop-up the way Close does.
  SceneObject* claim = menu::Button(
      *panel, "Claim", "CLAIM", menu::kCenter, {280.f, 84.f}, {0.f, -232.f},
      [view, menuButton] {
        view->OnClaimClick();
        if (menuButton) menuButton("DailyBonusClose");
      },
      menu::kGreen, 34);
  menu::Button(
      *panel, "Close", "X", menu::kCenter, {menu::kMinTouch, menu::kMinTouch},
      {kBonusPanel.x / 2 - 60.f, kBonusPanel.y / 2 - 60.f},
      [view, menuButton] {
        view->OnCloseClick();
        if (menuButton) menuButton("DailyBonusClose");
      },
      menu::kButtonDark, 32);

  auto* anim = page->AddComponent<PopUpAnimationHandler>();
  anim->obj_CenterFade = fade;
  anim->ScaleObjs = {days, claim};
  page->SetActive(false);
  return page;
}

SceneObject* BuildDailyRewardPopup(SceneObject& canvas) {
  // The component reads its variants and buttons when created: a batch, also outside a scene load.
  eng::Engine::Batch batch(eng::Engine::Get());
  SceneObject* page = menu::Page("DailyReward", canvas);
  menu::Dim(*page);
  std::vector<SceneObject*> variants = {
      BuildRewardVariant(*page, 1, "DAILY REWARD", "Your gift for today", menu::kGold),
      BuildRewardVariant(*page, 2, "FREE COINS", "Thanks for playing!", menu::kGreen),
      BuildRewardVariant(*page, 3, "LUCKY DAY", "A bag of coins, just for you", menu::kButton),
  };
  auto* reward = page->AddComponent<Dailyrewardscript>();
  SceneObject* claim = menu::Button(*page, "Claim", "CLAIM", menu::kCenter, {300.f, 84.f}, {-170.f, -185.f},
                                    [reward] { reward->ClaimRewardbuttonfunction(); }, menu::kGreen, 32);
  SceneObject* video = menu::Button(
      *page, "WatchVideo", "WATCH VIDEO: " + std::to_string(Dailyrewardscript::kVideoCoins), menu::kCenter,
      {300.f, 84.f}, {170.f, -185.f}, [reward] { reward->Watchvideorewardbuttonfunction(); }, menu::kButton, 26);
  reward->Rewardpopuptypes = variants;
  reward->Allclaimsbuttons = {claim, video};
  return page;  // hides itself when created
}

}  // namespace scenes
