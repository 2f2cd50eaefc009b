// "MenuScene": a rooftop view over the first city behind the menu's pages, the pages on the
// expanding "MenuCanvas", and the MenuHandler that shows them one at a time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/SystemInfo.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "menu/ButtonClickAnimation.h"
#include "menu/LookSensitivitySlider.h"
#include "menu/MenuAnimationHandler.h"
#include "menu/MenuHandler.h"
#include "menu/PopUpAnimationHandler.h"
#include "menu/TitleEyeEffect.h"
#include "menu/UpdateCoinCount.h"
#include "menu/UpdateMoregamesCount.h"
#include "render/Camera.h"
#include "scenes/CityLayout.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "scenes/MenuViewAspect.h"
#include "scenes/ScenePieces.h"
#include "scenes/StartUpScenes.h"
#include "state/StaticVariables.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using eng::Vec4;
namespace ui = eng::ui;
using namespace scenes::menu;

namespace {

// The city seen behind the menu, and where the camera stands in it: above the roof of the city's
// own firing point, looking over the blocks.
constexpr const char* kMenuCity = "City01_Baking";
// High above the roof, so the roof itself stays out of the main menu's narrow view.
constexpr float kEyeHeight = 9.f;
constexpr float kViewPitch = 10.f;  // degrees down

MenuButton ToMenuHandler() {
  return [](const std::string& name) {
    if (MenuHandler::Instance) MenuHandler::Instance->OnButtonClick(name);
  };
}

std::function<void()> Send(const std::string& name) {
  return [name] {
    if (MenuHandler::Instance) MenuHandler::Instance->OnButtonClick(name);
  };
}

// A white ellipse fading from the middle to nothing at its edge, for the title's glow; made once
// per run.
std::shared_ptr<ui::Sprite> GlowSprite() {
  static const std::shared_ptr<ui::Sprite> sprite = [] {
    const int w = 128, h = 32;
    std::vector<uint8_t> px(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float dx = (x + 0.5f) / w * 2.f - 1.f, dy = (y + 0.5f) / h * 2.f - 1.f;
        const float a = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
        px[(size_t(y) * w + x) * 4 + 3] = uint8_t(a * a * 255.f);
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(w, h, std::move(px)));
  }();
  return sprite;
}

// A white disc (tinted by the image colour) for the counters' icons; made once per run.
std::shared_ptr<ui::Sprite> DiscSprite() {
  static const std::shared_ptr<ui::Sprite> sprite = [] {
    const int n = 64;
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float d = std::hypot(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f);
        const float a = std::clamp(n * 0.5f - d, 0.f, 1.f);
        const float rim = d > n * 0.36f ? 0.78f : 1.f;  // a darker rim reads as a coin's edge
        uint8_t* p = &px[(size_t(y) * n + x) * 4];
        p[0] = p[1] = p[2] = uint8_t(rim * 255.f);
        p[3] = uint8_t(a * 255.f);
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
  }();
  return sprite;
}

ui::Image* FullScreenImage(SceneObject& canvas, const std::string& name, const Vec4& color) {
  SceneObject* go = Page(name, canvas);
  return AddImage(go, color, false);
}

// --- The 3D view

struct MenuWorld {
  SceneObject* camera = nullptr;
  SceneObject* gunStage = nullptr;
};

MenuWorld BuildMenuWorld() {
  MenuWorld w;
  BuildSun(kMenuCity);
  const std::string path = eng::Application::dataPath() + "/cities/" + kMenuCity + ".json";
  const CityLayout city = LoadCityLayout(path, kMenuCity);
  // The city without its people or street furniture: a backdrop, nothing walks or is shot.
  SceneObject* root = eng::Engine::Get().CreateObject("MenuWorld");
  eng::Transform* t = &root->transform();
  BuildGround(city, t);
  SceneObject* streets = eng::Engine::Get().CreateObject("Streets", t);
  for (auto& s : city.Streets()) BuildStreet(s, &streets->transform());
  SceneObject* pavements = eng::Engine::Get().CreateObject("Pavements", t);
  for (auto& p : city.Pavements()) BuildPavement(p, city.grid.pavementHeight, &pavements->transform(), "Pavement");
  for (auto& p : city.PlazaRects()) BuildPavement(p, city.grid.pavementHeight, &pavements->transform(), "Plaza");
  SceneObject* buildings = eng::Engine::Get().CreateObject("Buildings", t);
  for (auto& b : city.buildings) BuildBuilding(b, &buildings->transform());
  SceneObject* trees = eng::Engine::Get().CreateObject("Trees", t);
  for (auto& p : city.props)
    if (p.kind == PropKind::Tree) BuildProp(p, city.GroundHeightAt(p.at.x, p.at.y), &trees->transform());

  const FiringPoint& fp = city.defaultFiringPoint;
  w.camera = eng::Engine::Get().CreateObject("MenuCamera");
  w.camera->transform().SetPosition(fp.position + Vec3(0.f, kEyeHeight, 0.f));
  w.camera->transform().SetRotation(eng::Euler(kViewPitch, fp.yaw, 0.f));
  auto* cam = w.camera->AddComponent<eng::Camera>();
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 600.f;
  w.camera->AddComponent<CameraAspectRatioModifier>();
  w.camera->AddComponent<MenuViewAspect>();
  // The upgrade page's rifles hang from the camera's own frame (x right, y up, z ahead), so they
  // keep their place in the view wherever the camera stands.
  w.gunStage = eng::Engine::Get().CreateObject("GunStage", &w.camera->transform());
  return w;
}

// --- The counters and the watch-and-earn button, above every page

struct TopBar {
  SceneObject* plusCoins = nullptr;
  SceneObject* plusGems = nullptr;
  SceneObject* watchEarn = nullptr;
};

SceneObject* Counter(SceneObject& top, const std::string& name, Vec2 pos, const Vec4& iconColor, bool gems,
                     SceneObject** plus) {
  SceneObject* box = Place(Child(name, top), kTopRight, {250.f, 72.f}, pos);
  AddImage(box, kPanel, true);
  box->AddComponent<ButtonClickAnimation>();
  SceneObject* icon = Place(Child("Icon", *box), kLeft, {46.f, 46.f}, {12.f, 0.f});
  AddImage(icon, iconColor, false)->sprite = DiscSprite();
  ui::Text* t = Label(*box, "Value", "", kLeft, {112.f, 60.f}, {64.f, 0.f}, 32, kWhite);
  t->alignment = ui::TextAnchor::MiddleLeft;
  auto* count = t->sceneObject().AddComponent<UpdateCoinCount>();
  count->_CoinText = t;
  count->isDiamond = gems;
  *plus = Button(*box, "Plus", "+", kRight, {72.f, 72.f}, {0.f, 0.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->watchandearn();
  }, kGreen, 44);
  return box;
}

TopBar BuildTopBar(SceneObject& canvas) {
  TopBar bar;
  SceneObject* top = Page("Top", canvas);
  Counter(*top, "Coins", {-24.f, -20.f}, kGold, false, &bar.plusCoins);
  // Stacked in the top right corner, the one corner every page leaves to them.
  Counter(*top, "Gems", {-24.f, -100.f}, Vec4(0.35f, 0.85f, 1.f, 1.f), true, &bar.plusGems);
  bar.watchEarn = Button(*top, "WatchEarn", "FREE 1000 COINS", kTopLeft, {330.f, 72.f}, {24.f, -20.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->watchandearn();
  }, kGreen, 30);
  return bar;
}

// --- The main menu

SceneObject* BuildMainMenu(SceneObject& canvas) {
  SceneObject* page = Page("Menu", canvas);
  auto* anim = page->AddComponent<MenuAnimationHandler>();
  // Between the side columns on the narrowest screen.
  // A soft glow behind the title breathes slowly (TitleEyeEffect), so the idle menu is not still.
  SceneObject* glow = Place(Child("TitleGlow", *page), kTop, {620.f, 150.f}, {0.f, -94.f});
  auto* glowImage = AddImage(glow, Vec4(1.f, 0.75f, 0.2f, 0.22f), false);
  glowImage->sprite = GlowSprite();
  glow->AddComponent<TitleEyeEffect>()->_img = glowImage;
  ui::Text* title = Label(*page, "Title", "SNIPER", kTop, {560.f, 130.f}, {0.f, -104.f}, 104, kGold);
  Label(title->sceneObject(), "Subtitle", "CITY CONTRACTS", kBottom, {560.f, 40.f}, {0.f, -40.f}, 30, kWhite);
  anim->obj_Title = &title->sceneObject();

  SceneObject* play = Button(*page, "Play", "PLAY", kCenter, {380.f, 124.f}, {0.f, 10.f}, Send("Play"), kGreen, 56);
  anim->obj_PlayButton = play;

  // The side buttons pop in by group, so the page takes presses about a second after it shows.
  const Vec2 side{290.f, 84.f};
  SceneObject* left = Place(Child("Left", *page), kLeft, {side.x, 284.f}, {40.f, 0.f});
  SceneObject* right = Place(Child("Right", *page), kRight, {side.x, 284.f}, {-40.f, 0.f});
  SceneObject* bottom = Place(Child("Bottom", *page), kBottom, {620.f, side.y}, {0.f, 36.f});
  struct Entry {
    SceneObject* group;
    const char* name;
    const char* caption;
    Vec2 anchor;
    Vec2 pos;
    Vec4 color;
  };
  const Entry entries[] = {
      {left, "Settings", "SETTINGS", kTop, {0.f, 0.f}, kButtonDark},
      {left, "LB", "LEADERBOARD", kCenter, {0.f, 0.f}, kButtonDark},
      {left, "Ach", "ACHIEVEMENTS", kBottom, {0.f, 0.f}, kButtonDark},
      {right, "MoreGames", "MORE GAMES", kTop, {0.f, 0.f}, kButtonDark},
      {right, "Rate", "RATE US", kCenter, {0.f, 0.f}, kButtonDark},
      {bottom, "FreeCoins", "FREE COINS", kLeft, {0.f, 0.f}, kButton},
      {bottom, "FreeGift", "FREE GIFT", kRight, {0.f, 0.f}, kButton},
  };
  for (const Entry& e : entries) Button(*e.group, e.name, e.caption, e.anchor, side, e.pos, Send(e.name), e.color, 30);
  // The like page opens over the menu (BuildLikePage makes it, over every page).
  Button(*right, "Like", "LIKE US", kBottom, side, {0.f, 0.f}, [canvasRef = eng::Ref<SceneObject>(&canvas)] {
    eng::Transform* like = canvasRef ? canvasRef->transform().Find("LikePage") : nullptr;
    if (like) OpenLikePage(like->sceneObject());
  }, kButtonDark, 30);
  // The more-games badge: a red disc on the button's corner with the count of new games.
  if (eng::Transform* more = right->transform().Find("MoreGames")) {
    SceneObject* badge = Place(Child("Badge", more->sceneObject()), kTopRight, {46.f, 46.f}, {12.f, 12.f});
    AddImage(badge, Vec4(0.86f, 0.16f, 0.14f, 1.f), false)->sprite = DiscSprite();
    ui::Text* count = Label(*badge, "Count", "", kCenter, {46.f, 46.f}, {0.f, 0.f}, 30, kWhite);
    count->raycastTarget = false;
    badge->AddComponent<UpdateMoregamesCount>()->_CountText = count;
  }
  // Four pop-ins end the entry just after the daily bonus check 1 s after the page opens, so no
  // press can have left the page by then.
  anim->ScaleObjs = {&title->sceneObject(), left, right, bottom};
  page->SetActive(false);
  return page;
}

// --- The settings pop-up

struct SettingsPage {
  SceneObject* page = nullptr;
  ui::Text* soundText = nullptr;
  SceneObject* signIn = nullptr;
  SceneObject* signOut = nullptr;
};

SceneObject* SensitivityRow(SceneObject& panel, const std::string& name, const std::string& caption, float y,
                            LookSensitivitySlider::Which which) {
  SceneObject* row = Place(Child(name, panel), kCenter, {900.f, 72.f}, {0.f, y});
  ui::Text* label = Label(*row, "Caption", caption, kLeft, {300.f, 60.f}, {0.f, 0.f}, 30, kWhite);
  label->alignment = ui::TextAnchor::MiddleLeft;

  SceneObject* sliderGo = Place(Child("Slider", *row), kCenter, {420.f, 72.f}, {70.f, 0.f});
  AddImage(sliderGo, Vec4(0.f, 0.f, 0.f, 0.001f), true);  // the whole row height takes the drag
  SceneObject* track = Place(Child("Track", *sliderGo), kCenter, {420.f, 14.f}, {0.f, 0.f});
  AddImage(track, kButtonDark, false);
  SceneObject* fillArea = Place(Child("Fill Area", *track), kCenter, {0.f, 0.f}, {0.f, 0.f});
  ui::RectOf(*fillArea).SetAnchors({0.f, 0.f}, {1.f, 1.f});
  SceneObject* fill = Place(Child("Fill", *fillArea), kCenter, {0.f, 0.f}, {0.f, 0.f});
  ui::RectOf(*fill).SetAnchors({0.f, 0.f}, {1.f, 1.f});
  AddImage(fill, kButton, false);
  SceneObject* area = Place(Child("Handle Slide Area", *sliderGo), kCenter, {0.f, 0.f}, {0.f, 0.f});
  ui::RectOf(*area).SetAnchors({0.f, 0.f}, {1.f, 1.f});
  ui::RectOf(*area).sizeDelta = {-40.f, 0.f};
  SceneObject* handle = Place(Child("Handle", *area), kCenter, {40.f, 0.f}, {0.f, 0.f});
  ui::RectOf(*handle).SetAnchors({0.f, 0.f}, {0.f, 1.f});
  ui::RectOf(*handle).sizeDelta = {40.f, -16.f};
  auto* handleImg = AddImage(handle, kWhite, true);
  handleImg->sprite = DiscSprite();

  auto* slider = sliderGo->AddComponent<ui::Slider>();
  slider->fillRect = &ui::RectOf(*fill);
  slider->handleRect = &ui::RectOf(*handle);
  slider->targetGraphic = handleImg;

  ui::Text* value = Label(*row, "Value", "", kRight, {140.f, 60.f}, {0.f, 0.f}, 30, kGold);
  value->alignment = ui::TextAnchor::MiddleRight;
  auto* binding = sliderGo->AddComponent<LookSensitivitySlider>();
  binding->which = which;
  binding->slider = slider;
  binding->valueText = value;
  return row;
}

SettingsPage BuildSettings(SceneObject& canvas) {
  SettingsPage s;
  s.page = Page("Settings", canvas);
  Dim(*s.page);
  // Below the counters' corner.
  SceneObject* panel = Panel(*s.page, "Panel", {960.f, 530.f}, {0.f, -85.f});
  auto* fade = panel->AddComponent<ui::CanvasGroup>();
  auto* anim = s.page->AddComponent<PopUpAnimationHandler>();
  anim->obj_CenterFade = fade;
  Label(*panel, "Title", "SETTINGS", kTop, {600.f, 60.f}, {0.f, -12.f}, 44, kGold);

  // The controls pop in by row, so the pop-up takes presses soon after it shows.
  const Vec2 size{290.f, 84.f};
  SceneObject* buttons = Place(Child("Buttons", *panel), kTop, {930.f, 184.f}, {0.f, -80.f});
  SceneObject* sounds = Button(*buttons, "Sounds", "Sound Off", kTopLeft, size, {0.f, 0.f}, Send("Sounds"));
  s.soundText = CaptionOf(*sounds);
  SceneObject* signIn = Button(*buttons, "SignIn", "", kTop, size, {0.f, 0.f}, Send("SignIn"), kButtonDark);
  s.signIn = Page("SignInSprite", *signIn);
  s.signOut = Page("SignOutSprite", *signIn);
  for (auto [go, text] : {std::pair{s.signIn, "SIGN IN"}, std::pair{s.signOut, "SIGN OUT"}}) {
    auto* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = 30;
    t->alignment = ui::TextAnchor::MiddleCenter;
  }
  // Signed in unless the bridge says otherwise (CheckSignInState).
  s.signIn->SetActive(false);
  Button(*buttons, "MoreGames", "MORE GAMES", kTopRight, size, {0.f, 0.f}, Send("MoreGames"), kButtonDark);
  Button(*buttons, "FreeCoins", "FREE COINS", kBottom, size, {-160.f, 0.f}, Send("FreeCoins"));
  Button(*buttons, "FreeGift", "FREE GIFT", kBottom, size, {160.f, 0.f}, Send("FreeGift"));

  SceneObject* sliders = Place(Child("Sensitivity", *panel), kTop, {900.f, 144.f}, {0.f, -276.f});
  SensitivityRow(*sliders, "LookSensitivity", "LOOK SPEED", 36.f, LookSensitivitySlider::Which::Hip);
  SensitivityRow(*sliders, "ScopeSensitivity", "SCOPE SPEED", -36.f, LookSensitivitySlider::Which::Scope);

  SceneObject* links = Place(Child("Links", *panel), kBottom, {930.f, 84.f}, {0.f, 14.f});
  Button(*links, "Terms", "TERMS", kLeft, {200.f, 72.f}, {0.f, 0.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->Termsbuttonclicked();
  }, kButtonDark);
  Button(*links, "Back", "BACK", kCenter, {260.f, 84.f}, {0.f, 0.f}, Send("Back"), kGreen);
  Button(*links, "Privacy", "PRIVACY", kRight, {200.f, 72.f}, {0.f, 0.f}, [] {
    if (MenuHandler::Instance) MenuHandler::Instance->Privacypolicyclicked();
  }, kButtonDark);
  anim->ScaleObjs = {buttons, sliders, links};
  s.page->SetActive(false);
  return s;
}

}  // namespace

void BuildMenuScene() {
  auto t0 = std::chrono::steady_clock::now();
  eng::Engine& e = eng::Engine::Get();
  const MenuWorld world = BuildMenuWorld();

  SceneObject* canvasGo = ui::CreateUIObject("MenuCanvas");
  canvasGo->AddComponent<ui::Canvas>()->expand = true;
  SceneObject& canvas = *canvasGo;

  SceneObject* handlerGo = e.CreateObject("MenuHandler");
  auto* h = handlerGo->AddComponent<MenuHandler>();

  // Behind every page but the main menu: the city darkened, so the page reads.
  h->pagesbg = FullScreenImage(canvas, "PagesBg", Vec4(0.02f, 0.03f, 0.05f, 0.6f));
  h->pagesbg->SetEnabled(false);

  UpgradePage upgrades = BuildUpgradePage(canvas, *world.gunStage, ToMenuHandler());
  h->obj_Upgrades = upgrades.page;
  h->upgradebg = upgrades.upgradebg;
  h->gunbg = upgrades.gunbg;
  BuildLevelSelectionPage(canvas, *h);

  h->obj_Menu = BuildMainMenu(canvas);
  h->btn_Rate = &h->obj_Menu->transform().FindDeep("Rate")->sceneObject();

  const SettingsPage settings = BuildSettings(canvas);
  h->obj_Settings = settings.page;
  h->Sound_text = settings.soundText;
  h->spr_SignIn = settings.signIn;
  h->spr_SignOut = settings.signOut;

  // Above the pages: the counters and the free-coins video.
  const TopBar top = BuildTopBar(canvas);
  h->obj_PlusButton = top.plusCoins;
  h->obj_PlusGemButton = top.plusGems;
  h->obj_WatchEarn = top.watchEarn;

  h->obj_DailyBonus = BuildDailyBonusPopup(canvas, ToMenuHandler());
  BuildDailyRewardPopup(canvas);
  BuildWatchVideoUpgradePopup(canvas, 1);
  BuildLikePage(canvas);

  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  eng::Log::Timing("scene \"MenuScene\" built in " + std::to_string(int(ms)) + " ms");
}

}  // namespace scenes
