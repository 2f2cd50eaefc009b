/*
 * Builds the mission's whole interface in code: the HUD and the help, task, pause, continue,
 * result and free-bullet pages. BuildMissionPages calls one builder per page; each creates its
 * objects under the canvas from the small helpers above it, stores the ones that change later in
 * UIHandler's fields, and records the page in the returned MissionPages. Presses travel back
 * through Wiring, either as a button name for OnButtonClick or as a direct call of a handler
 * method. Pages other than the HUD are built hidden, and showing them is left to the handler.
 */
#include "gameplay/MissionPages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/Object.h"
#include "gameplay/HudCounters.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/UIHandler.h"
#include "prefs/Preferences.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"
#include "ui/Texture.h"

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

// Components are red, green, blue and alpha from 0 to 1; kDim's alpha of 0.6 darkens the scene but
// leaves it visible.
const Vec4 kDim{0.f, 0.f, 0.f, 0.6f};
const Vec4 kPanel{0.09f, 0.11f, 0.15f, 0.95f};
const Vec4 kButton{0.86f, 0.55f, 0.12f, 1.f};
const Vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const Vec4 kGold{1.f, 0.84f, 0.2f, 1.f};

SceneObject* Child(const std::string& name, SceneObject& parent) { return ui::CreateUIObject(name, &parent.transform()); }

// A full-screen page.
SceneObject* Page(const std::string& name, SceneObject& parent) {
  return ui::CreateFillingUIObject(name, &parent.transform());
}

// A rectangle of `size` whose pivot sits at `pos` from the anchor point `anchor` of its parent.
SceneObject* Place(SceneObject* go, Vec2 anchor, Vec2 size, Vec2 pos) {
  ui::PlaceAtAnchor(ui::RectOf(*go), anchor, size, pos);
  return go;
}

// Anchors are fractions of the parent, with y pointing up. An offset of {-24, -28} from kTopRight
// therefore moves 24 left and 28 down, into the screen.
const Vec2 kCenter{0.5f, 0.5f};
const Vec2 kTop{0.5f, 1.f};
const Vec2 kTopLeft{0.f, 1.f};
const Vec2 kTopRight{1.f, 1.f};

// A white ring with soft edges, tinted by the image colour; a radial fill sweeps it like a clock.
std::shared_ptr<ui::Sprite> RingSprite() {
  // Made once and never changed: a constant for the whole process.
  static const std::shared_ptr<ui::Sprite> sprite = [] {
    const int n = 128;
    // At n = 128 the ring lies between radii 64 and about 46, so the band is some 18 pixels wide
    // and touches the texture's border.
    const float outer = n * 0.5f, inner = n * 0.36f;
    // Four bytes per pixel, all 255 at first. Only alpha is changed below, so the colour stays
    // white and an image's tint comes out unaltered.
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // The half pixel measures from the pixel's centre, which keeps the ring symmetric: x = 0
        // gives -63.5 and x = 127 gives 63.5.
        const float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The smaller of the distances to the two edges serves as coverage. At d = 50 it is about
        // 3.9 and clamps to 1; at d = 63.5 it is 0.5, an alpha of 127; outside the band it is
        // negative and becomes 0.
        const float a = std::clamp(std::min(outer - d, d - inner), 0.f, 1.f);  // antialiased edges
        px[(size_t(y) * n + x) * 4 + 3] = uint8_t(a * 255.f);
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
  }();
  return sprite;
}

ui::Image* AddImage(SceneObject* go, const Vec4& color, bool takesPresses) {
  auto* img = go->AddComponent<ui::Image>();
  img->color = color;
  // Decorations pass false so that they do not take presses meant for what lies beneath them.
  img->raycastTarget = takesPresses;
  return img;
}

// A full-screen dimmer that also keeps presses from reaching what lies under the page.
void Dim(SceneObject& page) {
  SceneObject* bg = Page("Bg", page);
  AddImage(bg, kDim, true);
}

// The panel is itself a press target, so a press between its buttons stops there.
SceneObject* Panel(SceneObject& page, Vec2 size) {
  SceneObject* go = Place(Child("Panel", page), kCenter, size, {0.f, 0.f});
  AddImage(go, kPanel, true);
  return go;
}

ui::Text* Label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 size,
                Vec2 pos, int fontSize, ui::TextAnchor align = ui::TextAnchor::MiddleCenter,
                const Vec4& color = kWhite) {
  SceneObject* go = Place(Child(name, parent), anchor, size, pos);
  auto* t = go->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = color;
  return t;
}

// A button with a "Label" child; returns the label.
ui::Text* MakeButton(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 size,
                     Vec2 pos, std::function<void()> onClick) {
  // The rectangle, image and button share one object, and the image is what receives the press.
  // The caption sits on a child so that it can be changed without touching the button.
  SceneObject* go = Place(Child(name, parent), anchor, size, pos);
  AddImage(go, kButton, true);
  // The callback is moved into the listener, so the button owns whatever it captured.
  go->AddComponent<ui::Button>()->onClick.AddListener(std::move(onClick));
  SceneObject* label = Child("Label", *go);
  auto& rt = ui::RectOf(*label);
  // Anchored to the button's four corners with no extra size, the label follows the button's
  // dimensions and the caption is centred in it.
  rt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
  rt.sizeDelta = {0.f, 0.f};
  auto* t = label->AddComponent<ui::Text>();
  t->text = caption;
  t->fontSize = 26;
  t->alignment = ui::TextAnchor::MiddleCenter;
  return t;
}

// Buttons of the handler: OnButtonClick with the button's name, or one of its bound operations.
struct Wiring {
  // Looked up again at each press, so a button that outlives the handler does nothing instead of
  // calling through a dead pointer.
  eng::Ref<UIHandler> handler;
  std::function<void()> Click(const std::string& name) const {
    // Both captures are copies: the name argument and the Wiring itself are gone by the time a
    // button is pressed.
    return [h = handler, name] {
      if (UIHandler* u = h.get()) u->OnButtonClick(name);
    };
  }
  // Takes handler methods that have no arguments and return nothing. Unlike Click, a wrong method
  // name here fails to compile.
  std::function<void()> Call(void (UIHandler::*op)()) const {
    return [h = handler, op] {
      if (UIHandler* u = h.get()) (u->*op)();
    };
  }
};

// The reward rows of a result page: a caption and a value text each; returns the three values.
void RewardRows(SceneObject& page, ui::Text*& level, ui::Text*& head, ui::Text*& total) {
  const char* captions[] = {"Level reward", "Head shot reward", "Total"};
  const char* names[] = {"LevelReward", "HeadshotReward", "TotalReward"};
  // The order must match captions and names, since one index picks from the three arrays.
  ui::Text** out[] = {&level, &head, &total};
  for (int i = 0; i < 3; ++i) {
    // The rows run downward from the panel's middle at y = 40, -16 and -72.
    const float y = 40.f - 56.f * i;
    Label(page, std::string(names[i]) + "Caption", captions[i], kCenter, {320, 48}, {-120.f, y}, 28,
          ui::TextAnchor::MiddleLeft);
    *out[i] = Label(page, names[i], "0", kCenter, {220, 48}, {170.f, y}, 32, ui::TextAnchor::MiddleRight,
                    i == 2 ? kGold : kWhite);
  }
}

// The HUD's aim pointer: four ticks round an open middle, so it never covers what it marks.
std::shared_ptr<ui::Sprite> OpenCrosshair() {
  // Made once and never changed: a constant for the whole process.
  static const std::shared_ptr<ui::Sprite> sprite = [] {
    const int n = 48;
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Taking absolute distances from the centre folds the four quadrants into one, so a single
        // test draws all four ticks.
        float dx = std::abs(x + 0.5f - n * 0.5f), dy = std::abs(y + 0.5f - n * 0.5f);
        // The larger distance runs along the tick and the smaller across it. Pixel (35, 24) has
        // distances 11.5 and 0.5 and falls in the right-hand tick; pixel (35, 25) has 11.5 and 1.5
        // and falls in its edge.
        float along = std::max(dx, dy), across = std::min(dx, dy);
        // Ticks from 9 to 22 px out on the two axes, 2.5 px wide, with a dark edge around them.
        bool tick = along >= 9.f && along <= 22.f && across <= 1.25f;
        bool edge = !tick && along >= 8.f && along <= 23.f && across <= 2.5f;
        uint8_t* p = &px[(size_t(y) * n + x) * 4];
        // Only edge pixels are blackened; tick pixels stay white to take the image's colour.
        if (edge) p[0] = p[1] = p[2] = 0;
        // Opaque tick, partly transparent edge, and nothing elsewhere, which keeps the middle
        // open.
        p[3] = tick ? 255 : edge ? 150 : 0;
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
  }();
  return sprite;
}

void BuildHud(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* hud = Page("HUD", canvas);
  out.hud = h.obj_InGameUI = hud;
  // The top left corner, clear of the task text's 600 in the middle of the reference width.
  h._Targetmission = Label(*hud, "MissionText", "Mission: 1", kTopLeft, {280, 44}, {24, -20}, 26,
                           ui::TextAnchor::MiddleLeft);
  auto* counters = hud->AddComponent<HudCounters>();
  // The zeros are starting texts; HudCounters replaces them once it finds a mission and a rifle.
  counters->targetsText = Label(*hud, "TargetsText", HudCounters::TargetsLine(0), kTopLeft, {280, 34}, {24, -68}, 22,
                                ui::TextAnchor::MiddleLeft);
  // Above the fire button, which the scene puts in the bottom right corner.
  counters->ammoText = Label(*hud, "AmmoText", HudCounters::AmmoLine(0, 0), {1.f, 0.f}, {190, 40}, {-36, 196}, 28,
                             ui::TextAnchor::MiddleCenter);
  out.counters = counters;
  // Hit markers and where a shot came from: hidden with the HUD.
  out.shotFeedback = hud->AddComponent<ShotFeedback>();
  // Narrow enough to wrap before the health bar in the top right corner.
  h._TargetText = Label(*hud, "TargetText", "", kTop, {600, 70}, {0, -16}, 24, ui::TextAnchor::UpperCenter);
  ui::Text* hint = Label(*hud, "HintText", "Head shots only!", kTop, {600, 40}, {0, -92}, 24,
                         ui::TextAnchor::MiddleCenter, kGold);
  // The handler gets the object and not the text, because this hint is switched on and off while
  // its wording stays fixed.
  h.Hinttext = &hint->sceneObject();
  h.Hinttext->SetActive(false);

  SceneObject* bar = Place(Child("HealthBar", *hud), kTopRight, {300, 26}, {-24, -28});
  AddImage(bar, {0.f, 0.f, 0.f, 0.55f}, false);
  // The fill covers the whole bar and is shortened through its fill amount, not by resizing; with
  // a left origin it shrinks from the right.
  SceneObject* fill = Page("Fill", *bar);
  h._PlayerHeathProgressBar = AddImage(fill, {0.85f, 0.12f, 0.12f, 1.f}, false);
  h._PlayerHeathProgressBar->fillMethod = ui::FillMethod::Horizontal;
  h._PlayerHeathProgressBar->fillOrigin = ui::fill_origin::Left;

  MakeButton(*hud, "PauseButton", "II", kTopRight, {80, 64}, {-24, -72}, w.Call(&UIHandler::ShowPausepage));

  SceneObject* aim = Place(Child("AimPointer", *hud), kCenter, {48, 48}, {0, 0});
  // Not a press target, so the middle of the screen stays free for dragging the view.
  h.img_AimPointer = AddImage(aim, {1.f, 0.2f, 0.15f, 0.95f}, false);
  h.img_AimPointer->sprite = OpenCrosshair();

  SceneObject* banner = Place(Child("HeadshotText", *hud), kCenter, {520, 90}, {0, -150});
  auto* group = banner->AddComponent<ui::CanvasGroup>();
  // The banner is hidden by alpha while its object stays active, so raising the alpha is enough to
  // show it. Blocking is switched off because the group lies over the view even when it can't be
  // seen.
  group->alpha = 0.f;
  group->blocksRaycasts = false;
  Label(*banner, "Label", "HEAD SHOT!", kCenter, {520, 90}, {0, 0}, 56, ui::TextAnchor::MiddleCenter, kGold);
  h.obj_headshotText = banner;
}

// This page has no button and so takes no Wiring; nothing built here closes it, and the handler
// must do so through Helpimage.
void BuildHelp(SceneObject& canvas, UIHandler& h, MissionPages& out) {
  SceneObject* page = Page("Help", canvas);
  Dim(*page);
  Panel(*page, {760, 420});
  Label(*page, "Title", "HOW TO PLAY", kCenter, {700, 60}, {0, 150}, 40);
  Label(*page, "Text",
        "Drag to look around.\nMove the zoom slider to aim through the scope.\nPress the fire button to shoot.\n"
        "A head shot does more damage.",
        kCenter, {680, 240}, {0, -30}, 28, ui::TextAnchor::MiddleCenter);
  page->SetActive(false);
  out.help = h.Helpimage = page;
}

void BuildTaskPopup(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("TaskPopup", canvas);
  Dim(*page);
  Panel(*page, {760, 480});
  // These four texts hold starting values; the handler keeps pointers to them so that the current
  // mission's details can be filled in.
  h.Tasknum = Label(*page, "TaskNum", "Mission - 1", kCenter, {700, 60}, {0, 180}, 40, ui::TextAnchor::MiddleCenter,
                    kGold);
  h.Tasktext = Label(*page, "TaskText", "", kCenter, {680, 140}, {0, 70}, 28, ui::TextAnchor::MiddleCenter);
  h.lvldifficult = Label(*page, "Difficulty", "Difficulty : Easy", kCenter, {680, 44}, {0, -30}, 28);
  Label(*page, "RewardCaption", "Reward", kCenter, {220, 44}, {-120, -85}, 28, ui::TextAnchor::MiddleLeft);
  h.lvlreward = Label(*page, "Reward", "0", kCenter, {220, 44}, {120, -85}, 30, ui::TextAnchor::MiddleRight, kGold);
  MakeButton(*page, "Play", "PLAY", kCenter, {240, 76}, {0, -180}, w.Call(&UIHandler::CloseTaskpopup));
  page->SetActive(false);
  out.taskPopup = h.obj_Taskpopup = page;
}

void BuildPause(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("Pause", canvas);
  Dim(*page);
  Panel(*page, {560, 520});
  Label(*page, "Title", "PAUSED", kCenter, {500, 60}, {0, 200}, 44);
  MakeButton(*page, "Resume", "RESUME", kCenter, {320, 72}, {0, 100}, w.Call(&UIHandler::Closepause));
  // The string passed to Click is the key OnButtonClick receives. Changing it, here or on the
  // other pages, breaks the match with the handler even though the caption still looks right.
  MakeButton(*page, "Retry", "RETRY", kCenter, {320, 72}, {0, 10}, w.Click("Retry"));
  // The caption is chosen from the stored sound status when the page is built: nonzero gives
  // "Sound Off", zero gives "Sound On". The label is kept so that it can be rewritten after a
  // press.
  h.Sound_text = MakeButton(*page, "Sound", StaticVariables::iSoundStatus() != 0 ? "Sound Off" : "Sound On", kCenter,
                            {320, 72}, {0, -80}, w.Click("Sound"));
  MakeButton(*page, "Home", "HOME", kCenter, {320, 72}, {0, -170}, w.Click("Home"));
  page->SetActive(false);
  out.pause = h.obj_Pause = page;
}

void BuildPreFail(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("PreFail", canvas);
  Dim(*page);
  Panel(*page, {620, 520});
  Label(*page, "Title", "CONTINUE?", kCenter, {560, 60}, {0, 200}, 44, ui::TextAnchor::MiddleCenter, kGold);
  SceneObject* ringBack = Place(Child("RingBack", *page), kCenter, {200, 200}, {0, 40});
  // A faint full ring behind the coloured one, so the track stays visible as the coloured ring
  // empties.
  AddImage(ringBack, {1.f, 1.f, 1.f, 0.15f}, false)->sprite = RingSprite();
  SceneObject* ring = Place(Child("Ring", *page), kCenter, {200, 200}, {0, 40});
  h.Colorciecle = AddImage(ring, {0.2f, 0.85f, 0.3f, 1.f}, false);
  h.Colorciecle->sprite = RingSprite();
  h.Colorciecle->fillMethod = ui::FillMethod::Radial360;
  h.Colorciecle->fillOrigin = ui::fill_origin::RadialTop;
  // Starts as a complete circle; half the amount would leave half the ring, measured from the top.
  h.Colorciecle->SetFillAmount(1.f);
  // A child of the ring, so the number stays centred in it and is hidden along with it.
  h.ringSecondsText = Label(*ring, "Seconds", "", kCenter, {160, 100}, {0, 0}, 64);
  MakeButton(*page, "Watch", "WATCH VIDEO TO CONTINUE", kCenter, {460, 76}, {0, -120}, w.Call(&UIHandler::Watchandcontinue));
  // Declining calls the handler's fail page directly, without going through OnButtonClick.
  MakeButton(*page, "Skip", "NO THANKS", kCenter, {260, 60}, {0, -210}, w.Call(&UIHandler::Levelfailpage));
  page->SetActive(false);
  out.preFail = h.obj_Prelclfailpage = page;
}

void BuildLevelFail(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("LF", canvas);
  // The group sits on the page's root, so one alpha value covers the dimmer, the panel and the
  // texts together.
  h._LFBg = page->AddComponent<ui::CanvasGroup>();
  Dim(*page);
  Panel(*page, {760, 560});
  Label(*page, "Title", "MISSION FAILED", kCenter, {700, 60}, {0, 220}, 44, ui::TextAnchor::MiddleCenter,
        {1.f, 0.3f, 0.25f, 1.f});
  h._LF_Reason = Label(*page, "Reason", "", kCenter, {700, 50}, {0, 150}, 30);
  // Fills the three reward pointers by reference; they must be distinct fields, as each row
  // overwrites its own.
  RewardRows(*page, h._LF_LReward, h._LF_HReward, h._LF_TReward);
  MakeButton(*page, "Home", "HOME", kCenter, {200, 72}, {-230, -200}, w.Click("Home"));
  MakeButton(*page, "Retry", "RETRY", kCenter, {200, 72}, {0, -200}, w.Click("Retry"));
  MakeButton(*page, "freecoins", "FREE COINS", kCenter, {200, 72}, {230, -200}, w.Click("freecoins"));
  page->SetActive(false);
  out.levelFail = h.obj_LF = page;
}

void BuildLevelComplete(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("LC", canvas);
  h._LCBg = page->AddComponent<ui::CanvasGroup>();
  Dim(*page);
  Panel(*page, {760, 560});
  // The title starts empty, unlike the fail page's fixed one, and is set through the handler.
  h._Mission = Label(*page, "Mission", "", kCenter, {700, 60}, {0, 220}, 40, ui::TextAnchor::MiddleCenter, kGold);
  h._LC_App = Label(*page, "Praise", "", kCenter, {700, 50}, {0, 150}, 32);
  RewardRows(*page, h._LC_LReward, h._LC_HReward, h._LC_TReward);
  MakeButton(*page, "Home", "HOME", kCenter, {200, 72}, {-230, -200}, w.Click("Home"));
  MakeButton(*page, "Next", "NEXT", kCenter, {200, 72}, {0, -200}, w.Click("Next"));
  MakeButton(*page, "freecoins", "FREE COINS", kCenter, {200, 72}, {230, -200}, w.Click("freecoins"));

  // The rifle-5 gift, beside the panel.
  SceneObject* gift = Place(Child("GiftBox", *page), {1.f, 0.5f}, {220, 260}, {-24, 0});
  AddImage(gift, kPanel, true);
  Label(*gift, "Text", "FREE RIFLE\nwatch a video", kTop, {200, 110}, {0, -16}, 24);
  MakeButton(*gift, "Claim", "CLAIM", {0.5f, 0.f}, {180, 64}, {0, 20}, w.Call(&UIHandler::Gun5claim));
  // Either condition hides the gift: a stored claim, or rifle 5 already unlocked by another route.
  // This is decided once, during building, so a claim made later must hide the box through
  // obj_giftbox.
  const bool claimed = eng::Preferences::GetString(StaticVariables::gun5unlocked) == "true";
  gift->SetActive(!claimed && !StaticVariables::IsGunUnlocked(5));
  out.giftBox = h.obj_giftbox = gift;

  page->SetActive(false);
  out.levelComplete = h.obj_LC = page;
}

void BuildFreeBullets(SceneObject& canvas, UIHandler& h, const Wiring& w, MissionPages& out) {
  SceneObject* page = Page("FreeBullets", canvas);
  Dim(*page);
  Panel(*page, {620, 360});
  Label(*page, "Text", "Watch a video for free bullets", kCenter, {560, 100}, {0, 70}, 32);
  // Both buttons call handler methods directly; closing the offer leaves the page beneath it as it
  // was built.
  MakeButton(*page, "Watch", "WATCH", kCenter, {220, 72}, {-130, -80}, w.Call(&UIHandler::freebullets));
  MakeButton(*page, "Close", "CLOSE", kCenter, {220, 72}, {130, -80}, w.Call(&UIHandler::closefreebullet));
  page->SetActive(false);
  out.freeBullets = h.obj_freebullets = page;
}

}  // namespace

MissionPages BuildMissionPages(SceneObject& canvas, UIHandler& handler) {
  // A canvas that already has the component keeps its own settings; expand is set only on one
  // added here.
  if (!canvas.GetComponent<ui::Canvas>()) canvas.AddComponent<ui::Canvas>()->expand = true;
  ui::RectOf(canvas);
  MissionPages out;
  out.canvas = &canvas;
  // Local to this function: the callbacks copy the reference out of it, so they remain usable
  // after it goes out of scope.
  const Wiring w{eng::Ref<UIHandler>(&handler)};
  // Sibling order is drawing order: later pages lie over earlier ones.
  BuildHud(canvas, handler, w, out);
  BuildHelp(canvas, handler, out);
  BuildTaskPopup(canvas, handler, w, out);
  BuildPause(canvas, handler, w, out);
  BuildPreFail(canvas, handler, w, out);
  BuildLevelFail(canvas, handler, w, out);
  BuildLevelComplete(canvas, handler, w, out);
  // An offer may be shown over any page.
  BuildFreeBullets(canvas, handler, w, out);
  // The result holds plain pointers to objects that live under the canvas, so it must not be used
  // after the canvas is destroyed.
  return out;
}
