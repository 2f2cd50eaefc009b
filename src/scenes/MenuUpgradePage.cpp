// The rifle upgrade page (UpgradesHandler) with its 3D rifle models, and the watch-a-video rifle
// offer (Watchvideoupgradescript) with its drawn rifle pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/SystemInfo.h"
#include "menu/UpgradesHandler.h"
#include "menu/Watchvideoupgradescript.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "scenes/ScenePieces.h"
#include "state/GameStatics.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/PointerCallbacks.h"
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

// --- Pictures drawn once per run

// RGBA pixels drawn at twice the size and averaged down, so edges are smooth.
struct Canvas2x {
  int w, h;  // final size
  std::vector<float> px;  // 2w x 2h, premultiplied RGBA
  Canvas2x(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 16, 0.f) {}
  // Fills the pixels for which inside(x, y) holds (x, y in final pixels, y down) with `c`.
  template <class F>
  void Fill(float x0, float y0, float x1, float y1, const Vec4& c, F&& inside) {
    const int W = w * 2, H = h * 2;
    const int ax = std::clamp(int(std::floor(x0 * 2)), 0, W), bx = std::clamp(int(std::ceil(x1 * 2)), 0, W);
    const int ay = std::clamp(int(std::floor(y0 * 2)), 0, H), by = std::clamp(int(std::ceil(y1 * 2)), 0, H);
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) {
        const float fx = (x + 0.5f) * 0.5f, fy = (y + 0.5f) * 0.5f;
        if (!inside(fx, fy)) continue;
        float* p = &px[(size_t(y) * W + x) * 4];
        const float a = c.w;
        for (int k = 0; k < 3; ++k) p[k] = c[k] * a + p[k] * (1.f - a);
        p[3] = a + p[3] * (1.f - a);
      }
  }
  void Rect(float x0, float y0, float x1, float y1, const Vec4& c) {
    Fill(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), c, [](float, float) { return true; });
  }
  // A horizontal bar shaded lighter on top, as lit from above.
  void Bar(float x0, float y0, float x1, float y1, const Vec4& c) {
    const float top = std::min(y0, y1), bottom = std::max(y0, y1);
    Fill(std::min(x0, x1), top, std::max(x0, x1), bottom, c, [](float, float) { return true; });
    const float t = (bottom - top) * 0.35f;
    Vec4 light = glm::min(c * 1.6f + Vec4(0.08f), Vec4(1.f));
    light.w = 0.55f;
    Rect(x0, top, x1, top + t, light);
  }
  std::shared_ptr<ui::Sprite> Done() const {
    std::vector<uint8_t> out(size_t(w) * h * 4);
    const int W = w * 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float s[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            for (int k = 0; k < 4; ++k) s[k] += px[((size_t(y * 2 + dy)) * W + (x * 2 + dx)) * 4 + k] * 0.25f;
        uint8_t* o = &out[(size_t(y) * w + x) * 4];
        const float a = s[3];
        for (int k = 0; k < 3; ++k) o[k] = uint8_t(std::clamp(a > 0 ? s[k] / a : 0.f, 0.f, 1.f) * 255.f);
        o[3] = uint8_t(std::clamp(a, 0.f, 1.f) * 255.f);
      }
    return ui::Sprite::Create(std::make_shared<ui::Texture2D>(w, h, std::move(out)));
  }
};

// A side view of the rifle from its model's proportions, muzzle to the right, filling the width.
std::shared_ptr<ui::Sprite> DrawRiflePicture(const RifleSpec& r) {
  const RifleModel& m = r.model;
  const float L = std::max(m.length(), 0.3f);
  const float bl = L * std::clamp(m.barrelLength / L, 0.1f, 0.7f), rl = L * 0.3f;
  const float sl = std::max(L - bl - rl, 0.05f);
  const float sr = std::max(m.scopeRadius, 0.008f), sL = std::max(m.scopeLength, 0.08f);
  const float br = m.barrelRadius, scopeY = 0.035f + sr + 0.016f;
  const float zMin = -(rl * 0.5f + sl), zMax = rl * 0.5f + bl + 0.01f;
  const float yMin = -0.14f, yMax = scopeY + sr * 1.9f;

  const int W = 320, H = 120;
  Canvas2x c(W, H);
  const float k = float(W - 16) / (zMax - zMin);  // pixels per metre
  const float ox = 8.f - zMin * k, oy = H * 0.5f + (yMax + yMin) * 0.5f * k;
  auto X = [&](float z) { return ox + z * k; };
  auto Y = [&](float y) { return oy - y * k; };
  Vec4 body = m.color;
  body.w = 1.f;
  Vec4 stock = m.accent * 0.6f + m.color * 0.4f;
  stock.w = 1.f;
  const Vec4 metal{0.16f, 0.17f, 0.19f, 1.f};

  // The stock: a butt that drops toward the shoulder, a grip under the receiver's back.
  const float sx0 = -rl * 0.5f, sx1 = -rl * 0.5f - sl;
  c.Fill(X(sx1), Y(0.03f), X(sx0), Y(-0.1f), stock, [&](float px, float py) {
    const float t = (X(sx0) - px) / (X(sx0) - X(sx1));  // 0 at the receiver, 1 at the butt
    const float top = Y(0.025f - 0.02f * t), bottom = Y(-0.045f - 0.05f * t);
    return py >= top && py <= bottom;
  });
  c.Bar(X(sx1), Y(0.03f), X(sx1 + 0.022f), Y(-0.1f), stock * 0.7f + Vec4(0, 0, 0, 0.3f));
  c.Fill(X(-rl * 0.45f), Y(-0.03f), X(-rl * 0.2f), Y(-0.12f), stock, [&](float px, float py) {
    const float t = (py - Y(-0.03f)) / (Y(-0.12f) - Y(-0.03f));
    const float left = X(-rl * 0.38f) - t * 0.03f * k, right = X(-rl * 0.24f) - t * 0.03f * k;
    return px >= left && px <= right;
  });
  // Barrel with its muzzle brake, receiver and fore-end, magazine, trigger guard.
  c.Bar(X(rl * 0.5f), Y(0.012f + br), X(zMax - 0.01f), Y(0.012f - br), metal);
  c.Bar(X(zMax - 0.06f), Y(0.012f + br * 1.7f), X(zMax), Y(0.012f - br * 1.7f), metal);
  c.Bar(X(rl * 0.15f - 0.035f), Y(-0.03f), X(rl * 0.15f + 0.035f), Y(-0.135f), metal);
  c.Rect(X(-rl * 0.28f), Y(-0.035f), X(-rl * 0.1f), Y(-0.07f), metal);
  c.Bar(X(-rl * 0.5f), Y(0.035f), X(rl * 0.5f), Y(-0.035f), body);
  c.Bar(X(rl * 0.5f), Y(0.02f), X(rl * 0.5f + 0.12f), Y(-0.03f), body);
  // The scope on its two mounts.
  c.Rect(X(-sL * 0.18f - 0.01f), Y(scopeY - sr), X(-sL * 0.18f + 0.01f), Y(0.035f), metal);
  c.Rect(X(sL * 0.18f - 0.01f), Y(scopeY - sr), X(sL * 0.18f + 0.01f), Y(0.035f), metal);
  c.Bar(X(-sL * 0.3f), Y(scopeY + sr), X(sL * 0.3f), Y(scopeY - sr), metal);
  c.Bar(X(sL * 0.3f), Y(scopeY + sr * 1.4f), X(sL * 0.5f), Y(scopeY - sr * 1.4f), metal);
  c.Bar(X(-sL * 0.5f), Y(scopeY + sr * 1.25f), X(-sL * 0.3f), Y(scopeY - sr * 1.25f), metal);
  c.Bar(X(-0.03f), Y(scopeY + sr * 1.8f), X(-0.01f), Y(scopeY + sr), metal);
  c.Rect(X(sL * 0.5f - 0.004f), Y(scopeY + sr * 1.2f), X(sL * 0.5f), Y(scopeY - sr * 1.2f), Vec4(0.35f, 0.55f, 0.8f, 1.f));
  return c.Done();
}

// Rifle pictures are the same for every build of a run: drawn once per rifle number.
std::map<int, std::shared_ptr<ui::Sprite>> g_riflePictures =
    GameStatic(&g_riflePictures, "scenes::g_riflePictures", {});

std::shared_ptr<ui::Sprite> RiflePicture(const RifleSpec& r) {
  auto& slot = g_riflePictures[r.number];
  if (!slot) slot = DrawRiflePicture(r);
  return slot;
}

std::shared_ptr<ui::Sprite> MakeCoin() {
  Canvas2x c(64, 64);
  auto disc = [&](float r, const Vec4& col) {
    c.Fill(32 - r, 32 - r, 32 + r, 32 + r, col, [r](float x, float y) {
      return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= r * r;
    });
  };
  disc(31, Vec4(0.72f, 0.48f, 0.08f, 1.f));
  disc(27, Vec4(1.f, 0.8f, 0.2f, 1.f));
  disc(19, Vec4(0.92f, 0.66f, 0.12f, 1.f));
  c.Fill(14, 10, 40, 30, Vec4(1.f, 0.95f, 0.7f, 0.5f), [](float x, float y) {
    return (x - 27) * (x - 27) / 144.f + (y - 20) * (y - 20) / 64.f <= 1.f;
  });
  return c.Done();
}

// A white triangle (tinted by the image colour) pointing right, or left.
std::shared_ptr<ui::Sprite> MakeArrow(bool right) {
  Canvas2x c(64, 96);
  c.Fill(0, 0, 64, 96, Vec4(1.f), [right](float x, float y) {
    const float u = right ? x : 64.f - x;  // 0 at the base, 64 at the tip
    const float half = 44.f * (1.f - (u - 8.f) / 50.f);
    return u >= 8.f && u <= 58.f && std::abs(y - 48.f) <= half;
  });
  return c.Done();
}

// Dark at the edges, clear in the middle: the page's frame over the 3D view.
std::shared_ptr<ui::Sprite> MakeVignette() {
  Canvas2x c(160, 90);
  c.Fill(0, 0, 160, 90, Vec4(0.02f, 0.03f, 0.06f, 1.f), [](float, float) { return true; });
  const int W = 320, H = 180;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float dx = (x + 0.5f) / W * 2.f - 1.f, dy = (y + 0.5f) / H * 2.f - 1.f;
      const float r = std::sqrt(dx * dx * 0.8f + dy * dy * 1.1f);
      const float a = std::clamp((r - 0.45f) / 0.75f, 0.f, 1.f) * 0.85f;
      float* p = &c.px[(size_t(y) * W + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = p[k] * a;
      p[3] = a;
    }
  return c.Done();
}

// A soft ellipse of light, brightest in the middle: the glow the rifle stands in (warm) and the
// light behind the offer's picture (white).
std::shared_ptr<ui::Sprite> MakeGlow(const Vec3& colour, float strength) {
  Canvas2x c(128, 32);
  const int W = 256, H = 64;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float dx = (x + 0.5f) / W * 2.f - 1.f, dy = (y + 0.5f) / H * 2.f - 1.f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::pow(std::clamp(1.f - r, 0.f, 1.f), 1.6f) * strength;
      float* p = &c.px[(size_t(y) * W + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = colour[k] * a;
      p[3] = a;
    }
  return c.Done();
}

const std::shared_ptr<ui::Sprite>& CoinSprite() {
  static const std::shared_ptr<ui::Sprite> s = MakeCoin();
  return s;
}
const std::shared_ptr<ui::Sprite>& ArrowSprite(bool right) {
  static const std::shared_ptr<ui::Sprite> r = MakeArrow(true), l = MakeArrow(false);
  return right ? r : l;
}

SceneObject* Picture(SceneObject& parent, const std::string& name, const std::shared_ptr<ui::Sprite>& sprite,
                     Vec2 anchor, Vec2 size, Vec2 pos, const Vec4& color = kWhite) {
  SceneObject* go = Place(Child(name, parent), anchor, size, pos);
  ui::Image* img = AddImage(go, color, false);
  img->sprite = sprite;
  img->preserveAspect = true;
  return go;
}

void PlayButtonSound() {
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayButtonSound();
}

std::vector<RifleSpec> PageRifles() { return LoadRifles(eng::Application::dataPath() + "/rifles.json"); }

// --- The page's parts

// One stat: its name, a bar and the figure. Returns the bar's fill and the figure's text.
std::pair<ui::Image*, ui::Text*> StatRow(SceneObject& panel, const std::string& name, const std::string& caption,
                                        float y) {
  SceneObject* row = Place(Child(name, panel), kTop, {660.f, 34.f}, {0.f, y});
  ui::Text* label = Label(*row, "Label", caption, kLeft, {200.f, 34.f}, {0.f, 0.f}, 22, kGrey);
  label->alignment = ui::TextAnchor::MiddleLeft;
  SceneObject* bar = Place(Child("Bar", *row), kLeft, {340.f, 14.f}, {210.f, 0.f});
  AddImage(bar, kButtonDark, false);
  SceneObject* fillObj = Page("Fill", *bar);
  ui::Image* fill = AddImage(fillObj, kGold, false);
  fill->fillMethod = ui::FillMethod::Horizontal;
  fill->fillOrigin = ui::fill_origin::Left;
  fill->SetFillAmount(0.f);
  ui::Text* figure = Label(*row, "Value", "", kRight, {100.f, 34.f}, {0.f, 0.f}, 26, kWhite);
  figure->alignment = ui::TextAnchor::MiddleRight;
  return {fill, figure};
}

// "UpgradeGuns" under `world`: one model per rifle, inactive, scaled by UpgradesHandler. Each
// rifle lies across the view (muzzle to the right) with its middle on the holder, so that it
// turns about itself.
SceneObject* BuildGunModels(SceneObject& world, const std::vector<RifleSpec>& rifles, UpgradesHandler& h) {
  eng::Engine& e = eng::Engine::Get();
  SceneObject* holder = e.CreateObject("UpgradeGuns", &world.transform());
  holder->transform().SetLocalPosition(kUpgradeGunsPosition);
  holder->SetActive(false);
  const eng::Quat across = eng::Euler(Vec3(0.f, 90.f, 0.f));
  for (const RifleSpec& r : rifles) {
    char name[24];
    std::snprintf(name, sizeof name, "UpgradeGun_%02d", r.number);
    SceneObject* gun = e.CreateObject(name, &holder->transform());
    gun->transform().SetLocalScale(Vec3(UpgradesHandler::kModelScale));
    gun->SetActive(false);
    SceneObject* model = e.CreateObject("Model", &gun->transform());
    const std::vector<eng::MeshPart> parts = RifleModelParts(r);
    eng::Aabb box;
    for (const eng::MeshPart& p : parts)
      if (p.mesh) {
        box.Encapsulate(p.mesh->bounds().min + p.localPosition);
        box.Encapsulate(p.mesh->bounds().max + p.localPosition);
      }
    model->transform().SetLocalRotation(across);
    model->transform().SetLocalPosition(box.empty() ? Vec3(0.f) : -(across * box.center()));
    eng::MeshFactory::AttachParts(model->transform(), parts);
    h._Guns.emplace_back(gun);
  }
  return holder;
}

}  // namespace

UpgradePage BuildUpgradePage(SceneObject& canvas, SceneObject& world, MenuButton menuButton) {
  UpgradePage out;
  const std::vector<RifleSpec> rifles = PageRifles();

  // The page's light and frame, behind every page, shown by MenuHandler with the page: a frame
  // dark at the edges and clear where the rifle is, and the glow the rifle stands in.
  SceneObject* bg = Page("UpgradeBg", canvas);
  out.upgradebg = AddImage(bg, kWhite, false);
  static const std::shared_ptr<ui::Sprite> frame = MakeVignette();
  static const std::shared_ptr<ui::Sprite> warm = MakeGlow(Vec3(1.f, 0.78f, 0.35f), 0.55f);
  out.upgradebg->sprite = frame;
  out.upgradebg->SetEnabled(false);
  SceneObject* glow = Place(Child("GunBg", canvas), kCenter, {900.f, 90.f}, {0.f, -80.f});
  out.gunbg = AddImage(glow, kWhite, false);
  out.gunbg->sprite = warm;
  out.gunbg->SetEnabled(false);

  SceneObject* page = Page("Upgrades", canvas);
  out.page = page;
  page->SetActive(false);
  auto* h = page->AddComponent<UpgradesHandler>();
  h->_baseGroup = page->AddComponent<ui::CanvasGroup>();

  // Behind the controls, over the rifle: a press there takes the drag that turns it.
  SceneObject* drag = Child("DragArea", *page);
  {
    auto& rt = ui::RectOf(*drag);
    rt.SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
    rt.sizeDelta = {-300.f, 280.f};
    rt.SetAnchoredPosition({0.f, 50.f});
  }
  AddImage(drag, Vec4(0.f), true);
  auto* pointer = drag->AddComponent<ui::PointerCallbacks>();
  pointer->Add(ui::PointerEventType::Enter, [h](ui::PointerEventData& d) { h->OnPointerEnter(d.position); });
  pointer->Add(ui::PointerEventType::Drag, [h](ui::PointerEventData& d) { h->OnDrag(d.position); });
  pointer->Add(ui::PointerEventType::Exit, [h](ui::PointerEventData&) { h->OnPointerExit(); });

  // Top: back, the rifle's name, its number and damage, the select indicator.
  Button(*page, "Back", "BACK", kTopLeft, {150.f, 80.f}, {24.f, -20.f}, [menuButton] { menuButton("Back"); },
         kButtonDark, 28);
  h->txt_Name = Label(*page, "Name", "", kTop, {480.f, 60.f}, {0.f, -20.f}, 44, kWhite);
  h->txt_Info = Label(*page, "Info", "", kTop, {480.f, 32.f}, {0.f, -80.f}, 20, kGrey);
  h->obj_Select = Panel(*page, "Select", {220.f, 46.f});
  Place(h->obj_Select, kTop, {220.f, 46.f}, {0.f, -118.f});
  Label(*h->obj_Select, "Label", "SELECTED", kCenter, {200.f, 40.f}, {0.f, 0.f}, 22, kGreen);

  // Middle: the arrows either side of the rifle.
  auto arrow = [&](const std::string& name, bool right) {
    SceneObject* b = Button(*page, name, "", right ? kRight : kLeft, {96.f, 140.f}, {right ? -24.f : 24.f, 60.f},
                            [h, name] { h->OnButtonClick(name); }, kButtonDark);
    Picture(*b, "Icon", ArrowSprite(right), kCenter, {40.f, 60.f}, {right ? 3.f : -3.f, 0.f}, kGold);
    return b;
  };
  h->Obj_Prev = arrow("Prev", false);
  h->obj_Next = arrow("Next", true);

  // Bottom left: the five stats.
  SceneObject* stats = Panel(*page, "Stats", {700.f, 206.f});
  Place(stats, kBottomLeft, {700.f, 206.f}, {24.f, 20.f});
  const float top = -20.f, step = -34.f;
  std::tie(h->_Accuracy, h->txt_Accuracy) = StatRow(*stats, "Accuracy", "ACCURACY", top);
  std::tie(h->_FireRate, h->txt_FireRate) = StatRow(*stats, "FireRate", "FIRE RATE", top + step);
  std::tie(h->_Reloadtime, h->txt_Reloadtime) = StatRow(*stats, "Reload", "RELOAD SPEED", top + 2 * step);
  std::tie(h->_BulletCount, h->txt_BulletCount) = StatRow(*stats, "Magazine", "MAGAZINE", top + 3 * step);
  std::tie(h->_Zoom, h->txt_Zoom) = StatRow(*stats, "Zoom", "ZOOM", top + 4 * step);

  // Bottom right: play or buy (or share), and rifle 3's video offer above them.
  const Vec2 action{340.f, 110.f}, actionPos{-24.f, 20.f};
  h->obj_Play = Button(*page, "Play", "PLAY", kBottomRight, action, actionPos, [menuButton] { menuButton("Play"); },
                       kGreen, 44);
  h->obj_Buy = Button(*page, "Buy", "", kBottomRight, action, actionPos, [h] {
    PlayButtonSound();
    h->OnBuyClick();
  });
  Label(*h->obj_Buy, "Caption", "BUY", kTop, {300.f, 46.f}, {0.f, -4.f}, 34, kWhite);
  Picture(*h->obj_Buy, "Coin", CoinSprite(), kBottom, {36.f, 36.f}, {-70.f, 14.f});
  h->txt_Cost = Label(*h->obj_Buy, "Cost", "", kBottom, {170.f, 44.f}, {35.f, 10.f}, 32, kWhite);
  h->txt_Cost->alignment = ui::TextAnchor::MiddleLeft;
  h->obj_sharetounlock = Button(*page, "ShareToUnlock", "SHARE TO UNLOCK", kBottomRight, action, actionPos, [h] {
    PlayButtonSound();
    h->Sharetounlock();
  }, Vec4(0.2f, 0.45f, 0.85f, 1.f), 28);

  h->obj_WatchVideo = Button(*page, "WatchVideo", "", kBottomRight, {340.f, 84.f}, {-24.f, 142.f}, [h] {
    PlayButtonSound();
    h->OnVideoWatchSuccess(0);
  }, Vec4(0.55f, 0.25f, 0.75f, 1.f));
  Picture(*h->obj_WatchVideo, "Icon", ArrowSprite(true), kLeft, {30.f, 44.f}, {22.f, 0.f});
  ui::Text* watchCaption =
      Label(*h->obj_WatchVideo, "Caption", "WATCH VIDEOS", kLeft, {190.f, 40.f}, {60.f, 0.f}, 24, kWhite);
  watchCaption->alignment = ui::TextAnchor::MiddleLeft;
  watchCaption->resizeTextForBestFit = true;
  watchCaption->resizeTextMinSize = 16;
  watchCaption->resizeTextMaxSize = 24;
  h->txt_VideoCount = Label(*h->obj_WatchVideo, "Count", "", kRight, {70.f, 44.f}, {-12.f, 10.f}, 32, kGold);
  Label(*h->obj_WatchVideo, "Left", "LEFT", kRight, {70.f, 20.f}, {-12.f, -22.f}, 16, kWhite);

  for (SceneObject* go : {h->obj_Play, h->obj_Buy, h->obj_sharetounlock, h->obj_WatchVideo, h->obj_Select})
    go->SetActive(false);

  SceneObject* holder = BuildGunModels(world, rifles, *h);
  h->_GunsParent = holder;
  return out;
}

// --- The watch-a-video rifle offer

namespace {

struct VariantLook {
  const char* name;
  const char* title;
  const char* line;
  Vec4 band;
};

constexpr Vec2 kOfferPanel{660.f, 440.f};

SceneObject* BuildVariant(SceneObject& popup, const VariantLook& look, ui::Image** slot) {
  SceneObject* panel = Panel(popup, look.name, kOfferPanel);
  // Narrower than the panel, so the close button on the corner stands clear of it.
  SceneObject* band = Place(Child("Band", *panel), kTop, {440.f, 70.f}, {0.f, -20.f});
  AddImage(band, look.band, false);
  Label(*band, "Title", look.title, kCenter, {440.f, 60.f}, {0.f, 0.f}, 38, kWhite);
  SceneObject* spot = Place(Child("Spot", *panel), kCenter, {560.f, 170.f}, {0.f, 10.f});
  static const std::shared_ptr<ui::Sprite> light = MakeGlow(Vec3(1.f), 0.5f);
  AddImage(spot, kWhite, false)->sprite = light;
  SceneObject* picture = Place(Child("Rifle", *panel), kCenter, {480.f, 160.f}, {0.f, 10.f});
  *slot = AddImage(picture, kWhite, false);
  (*slot)->preserveAspect = true;
  Label(*panel, "Line", look.line, kCenter, {600.f, 36.f}, {0.f, -96.f}, 24, kGrey);
  return panel;
}

}  // namespace

SceneObject* BuildWatchVideoUpgradePopup(SceneObject& canvas, int popupType) {
  static const std::array<VariantLook, 3> kLooks = {{
      {"Offer", "FREE RIFLE!", "Watch one video to unlock it for good", Vec4(0.85f, 0.5f, 0.1f, 1.f)},
      {"Spotlight", "LIMITED OFFER", "One video and it is yours", Vec4(0.55f, 0.25f, 0.75f, 1.f)},
      {"Reward", "UNLOCK NOW", "A new rifle for one short video", Vec4(0.18f, 0.6f, 0.3f, 1.f)},
  }};
  SceneObject* popup = Page("WatchVideoUpgrade", canvas);
  Dim(*popup);
  auto* w = popup->AddComponent<Watchvideoupgradescript>();
  w->Currentpopuptype = static_cast<Watchvideopopuptype>(popupType);
  if (popupType < 0 || popupType > 2)
    eng::Log::Error("BuildWatchVideoUpgradePopup: pop-up type " + std::to_string(popupType) + " is no type; it never opens");
  for (const VariantLook& look : kLooks) {
    ui::Image* slot = nullptr;
    w->Rewardpopuptypes.push_back(BuildVariant(*popup, look, &slot));
    w->Allgunimagesinpopup.push_back(slot);
  }
  for (const RifleSpec& r : PageRifles()) w->Allweaponsimgs.push_back(RiflePicture(r));

  // The buttons serve every variant, which all share one frame; they appear after 3 s.
  SceneObject* watch = Button(*popup, "Watch", "WATCH VIDEO", kCenter, {320.f, 90.f}, {0.f, -165.f}, [w] {
    PlayButtonSound();
    w->WatchvideoUpgradebuttonfunction();
  }, kGreen, 32);
  if (ui::Text* caption = CaptionOf(*watch)) {
    auto& rt = ui::RectOf(caption->sceneObject());
    rt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rt.sizeDelta = {-50.f, 0.f};
    rt.SetAnchoredPosition({25.f, 0.f});
  }
  Picture(*watch, "Icon", ArrowSprite(true), kLeft, {28.f, 40.f}, {24.f, 0.f});
  // In the panel's corner, clear of the title band.
  SceneObject* close = Button(*popup, "Close", "X", kCenter, {76.f, 76.f},
                              {kOfferPanel.x * 0.5f - 58.f, kOfferPanel.y * 0.5f - 58.f}, [w] {
                                PlayButtonSound();
                                w->Closebuttonfunction();
                              }, kButtonDark, 34);
  w->Allclaimsbuttons = {watch, close};
  return popup;
}

}  // namespace scenes
