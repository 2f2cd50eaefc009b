// "MenuCanvas/LevelSelection": the mission page. A title and Back at the top, the scrolling row of
// level cards under it, and at the bottom the selected level's details beside the Play button.
//
// Laid out on the 1280 x 720 reference: the top row and the details are anchored to the top and
// the bottom, the row stretches with the width, and the details panel and Play keep a gap at any
// width from 16:9 to 21:9.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "gameplay/UIHandler.h"
#include "menu/ButtonClickAnimation.h"
#include "menu/ButtonHighLightScript.h"
#include "menu/LevelDataUI.h"
#include "menu/MenuHandler.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/ClipMask.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/LayoutRect.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;
using namespace scenes::menu;

namespace {

// --- Layout (reference pixels)
constexpr Vec2 kCard{150.f, 172.f};
constexpr float kCardGap = 22.f;
constexpr float kRowPadding = 19.f;
constexpr float kRowHeight = 210.f;
// Below the coin and gem counters, which stand in the top right corner over every page.
constexpr float kRowTop = 184.f;
constexpr float kSideMargin = 30.f;
constexpr Vec2 kDetails{840.f, 280.f};
constexpr Vec2 kDetailsPos{-140.f, 30.f};  // from the bottom centre
constexpr Vec2 kPlay{260.f, 110.f};
constexpr Vec2 kPlayPos{-40.f, 40.f};  // from the bottom right
constexpr Vec2 kStatBox{250.f, 110.f};

// Pictures are painted at twice the reference size, so they stay sharp on a 1080p screen.
constexpr float kTexelsPerUnit = 2.f;

const Vec4 kInk{0.f, 0.f, 0.f, 0.55f};
const Vec4 kLockShade{0.13f, 0.15f, 0.19f, 0.8f};
const Vec4 kStatFill{0.f, 0.f, 0.f, 0.32f};
const Vec4 kDescription{0.86f, 0.88f, 0.9f, 1.f};

// --- A small painter for the page's marks: signed distances in texels, negative inside.
float Cover(float sd) { return std::clamp(0.5f - sd, 0.f, 1.f); }
float RoundBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
  const Vec2 q = glm::abs(p - centre) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float Disc(Vec2 p, Vec2 centre, float r) { return glm::length(p - centre) - r; }
// Over: `top` painted on `under` with coverage `a`.
Vec4 Over(const Vec4& under, const Vec4& top, float a) {
  const float alpha = top.w * a + under.w * (1.f - top.w * a);
  if (alpha <= 0.f) return Vec4(0.f);
  const Vec3 rgb = (Vec3(top) * top.w * a + Vec3(under) * under.w * (1.f - top.w * a)) / alpha;
  return Vec4(rgb, alpha);
}

// A picture of `size` reference units; `shade` colours a texel by its centre (texels, y down).
std::shared_ptr<ui::Sprite> Paint(Vec2 size, const std::function<Vec4(Vec2 p, Vec2 s)>& shade) {
  const int w = std::max(4, int(size.x * kTexelsPerUnit)), h = std::max(4, int(size.y * kTexelsPerUnit));
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vec4 c = glm::clamp(shade({x + 0.5f, y + 0.5f}, {float(w), float(h)}), Vec4(0.f), Vec4(1.f));
      uint8_t* o = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int k = 0; k < 4; ++k) o[k] = uint8_t(std::lround(c[k] * 255.f));
    }
  return ui::Sprite::Create(std::make_shared<ui::Texture2D>(w, h, std::move(px)));
}

// A white rounded rectangle, tinted by its image's colour.
std::shared_ptr<ui::Sprite> RoundedFill(Vec2 size, float radius) {
  return Paint(size, [radius](Vec2 p, Vec2 s) {
    return Vec4(1.f, 1.f, 1.f, Cover(RoundBox(p, s * 0.5f, s * 0.5f, radius * kTexelsPerUnit)));
  });
}

// The scope's reticle: a ring, four ticks with a gap in the middle, and a dot.
std::shared_ptr<ui::Sprite> Reticle(float size) {
  return Paint({size, size}, [](Vec2 p, Vec2 s) {
    const Vec2 c = s * 0.5f;
    const float u = s.x;
    float sd = std::abs(Disc(p, c, 0.34f * u)) - 0.035f * u;
    for (int axis = 0; axis < 2; ++axis) {
      Vec2 half = axis == 0 ? Vec2(0.17f * u, 0.025f * u) : Vec2(0.025f * u, 0.17f * u);
      Vec2 off = axis == 0 ? Vec2(0.31f * u, 0.f) : Vec2(0.f, 0.31f * u);
      sd = std::min({sd, RoundBox(p, c + off, half, 0.02f * u), RoundBox(p, c - off, half, 0.02f * u)});
    }
    sd = std::min(sd, Disc(p, c, 0.05f * u));
    return Vec4(1.f, 1.f, 1.f, Cover(sd));
  });
}

// A green disc with a white rim and a play triangle: the level is open.
std::shared_ptr<ui::Sprite> PlayBadge(float size) {
  return Paint({size, size}, [](Vec2 p, Vec2 s) {
    const Vec2 c = s * 0.5f;
    const float u = s.x;
    Vec4 out(0.f);
    out = Over(out, kWhite, Cover(Disc(p, c, 0.48f * u)));
    out = Over(out, kGreen, Cover(Disc(p, c, 0.41f * u)));
    // Triangle pointing right: inside all three edges.
    const Vec2 a(0.38f * u, 0.27f * u), b(0.38f * u, 0.73f * u), t(0.74f * u, 0.5f * u);
    const auto edge = [&](Vec2 from, Vec2 to) {
      const Vec2 d = glm::normalize(to - from);
      return (p - from).x * d.y - (p - from).y * d.x;  // > 0 outside for a clockwise triangle (y down)
    };
    const float sd = std::max({-edge(a, b), -edge(b, t), -edge(t, a)});
    return Over(out, kWhite, Cover(sd));
  });
}

// A padlock: a grey shackle over a gold body with a keyhole.
std::shared_ptr<ui::Sprite> Padlock(Vec2 size) {
  return Paint(size, [](Vec2 p, Vec2 s) {
    const float w = s.x, h = s.y;
    const Vec2 hub(0.5f * w, 0.44f * h);
    float shackle = std::abs(Disc(p, hub, 0.25f * w)) - 0.065f * w;
    if (p.y > hub.y) shackle = 1e6f;  // the arc's upper half only (rows run downwards)
    for (float x : {0.25f * w, 0.75f * w})
      shackle = std::min(shackle, RoundBox(p, {x, 0.52f * h}, {0.065f * w, 0.09f * h}, 0.f));
    const float body = RoundBox(p, {0.5f * w, 0.72f * h}, {0.42f * w, 0.26f * h}, 0.1f * w);
    const float keyhole = std::min(Disc(p, {0.5f * w, 0.68f * h}, 0.08f * w),
                                   RoundBox(p, {0.5f * w, 0.79f * h}, {0.035f * w, 0.09f * h}, 0.02f * w));
    Vec4 out(0.f);
    out = Over(out, Vec4(0.82f, 0.84f, 0.88f, 1.f), Cover(shackle));
    out = Over(out, kGold, Cover(body));
    out = Over(out, Vec4(0.16f, 0.12f, 0.05f, 1.f), Cover(keyhole) * Cover(body));
    return out;
  });
}

// A gold coin: a darker rim round a bright face with an inner ring.
std::shared_ptr<ui::Sprite> Coin(float size) {
  return Paint({size, size}, [](Vec2 p, Vec2 s) {
    const Vec2 c = s * 0.5f;
    const float u = s.x;
    const Vec4 rim(0.78f, 0.5f, 0.08f, 1.f);
    Vec4 out(0.f);
    out = Over(out, rim, Cover(Disc(p, c, 0.48f * u)));
    out = Over(out, kGold, Cover(Disc(p, c, 0.4f * u)));
    out = Over(out, rim, Cover(std::abs(Disc(p, c, 0.27f * u)) - 0.03f * u));
    return out;
  });
}

struct Marks {
  std::shared_ptr<ui::Sprite> reticle, badge, padlock, shade;
};

// One level card: the button's own image is its touch area (the orange face of an open level),
// the reticle and the play badge mark an open level, the lock darkens a closed one.
SceneObject* LevelCard(SceneObject& content, int level, const Marks& marks) {
  char name[16];
  std::snprintf(name, sizeof name, "Level_%02d", level);
  auto slot = std::make_shared<eng::Ref<LevelDataUI>>();
  SceneObject* card = Button(content, name, "LEVEL " + std::to_string(level), kCenter, kCard, {0.f, 0.f},
                             [slot] {
                               if (LevelDataUI* data = slot->get()) data->OnButton();
                             },
                             kButton, 26);
  card->AddComponent<ButtonClickAnimation>();
  auto* data = card->AddComponent<LevelDataUI>();
  *slot = data;
  data->iLevelNo = level;

  SceneObject* unlock = Place(Child("Unlock", *card), kTop, {80.f, 80.f}, {0.f, -20.f});
  AddImage(unlock, Vec4(1.f, 1.f, 1.f, 0.92f), false)->sprite = marks.reticle;
  SceneObject* selected = Place(Child("Selected", *card), kTopRight, {42.f, 42.f}, {8.f, 8.f});
  AddImage(selected, kWhite, false)->sprite = marks.badge;

  // Title1 is the shadow under Title2 (the button's caption, moved above it).
  ui::Text* shadow =
      Label(*card, "Title1", "LEVEL " + std::to_string(level), kBottom, {kCard.x, 40.f}, {2.f, 20.f}, 26, kInk);
  ui::Text* caption = CaptionOf(*card);
  Place(&caption->sceneObject(), kBottom, {kCard.x, 40.f}, {0.f, 22.f});
  caption->sceneObject().name = "Title2";
  caption->transform().SetAsLastSibling();

  SceneObject* lock = Place(Child("Lock", *card), kCenter, kCard, {0.f, 0.f});
  AddImage(lock, kLockShade, false)->sprite = marks.shade;
  SceneObject* icon = Place(Child("Icon", *lock), kTop, {58.f, 70.f}, {0.f, -34.f});
  AddImage(icon, kWhite, false)->sprite = marks.padlock;

  data->_LevelTitle1 = shadow;
  data->_LevelTitle2 = caption;
  data->LockImg = lock;
  data->UnlockImg = unlock;
  data->SelectedImg = selected;
  return card;
}

// A figure of the details panel: a small caption over a big value, in a darker box.
struct StatBox {
  SceneObject* box = nullptr;
  ui::Text* value = nullptr;
};
StatBox Stat(SceneObject& panel, const std::string& name, const std::string& caption, float x,
             const std::shared_ptr<ui::Sprite>& fill) {
  SceneObject* box = Place(Child(name, panel), kBottom, kStatBox, {x, 24.f});
  AddImage(box, kStatFill, false)->sprite = fill;
  Label(*box, "Caption", caption, kTop, {kStatBox.x, 30.f}, {0.f, -12.f}, 18, kGrey);
  return {box, Label(*box, "Value", "", kBottom, {kStatBox.x - 20.f, 50.f}, {0.f, 16.f}, 36, kWhite)};
}

}  // namespace

SceneObject* BuildLevelSelectionPage(SceneObject& canvas, MenuHandler& handler) {
  // The mission's task pop-up shows the difficulty this page graded last.
  UIHandler::levelDifficulty = [] { return MenuHandler::status; };

  const eng::Ref<MenuHandler> menuRef(&handler);
  const auto send = [menuRef](const char* button) {
    return [menuRef, button] {
      if (MenuHandler* m = menuRef.get()) m->OnButtonClick(button);
    };
  };

  SceneObject* page = Page("LevelSelection", canvas);
  Label(*page, "Title", "SELECT MISSION", kTop, {700.f, 64.f}, {0.f, -22.f}, 44, kGold);
  Button(*page, "Back", "BACK", kTopLeft, {150.f, 72.f}, {kSideMargin, -18.f}, send("Back"), kButtonDark, 28);

  // The row: a translucent track that takes drags, a clipped viewport, the content of cards.
  SceneObject* levels = Child("Levels", *page);
  {
    auto& rt = ui::RectOf(*levels);
    rt.SetAnchors({0.f, 1.f}, {1.f, 1.f});
    rt.pivot = {0.5f, 1.f};
    rt.sizeDelta = {-2.f * kSideMargin, kRowHeight};
    rt.SetAnchoredPosition({0.f, -kRowTop});
  }
  AddImage(levels, Vec4(kPanel.x, kPanel.y, kPanel.z, 0.55f), true);
  SceneObject* viewport = Page("Viewport", *levels);
  viewport->AddComponent<ui::ClipMask>();
  SceneObject* content = Child("Content", *viewport);
  auto& contentRect = ui::RectOf(*content);
  contentRect.SetAnchors({0.f, 0.f}, {0.f, 1.f});
  contentRect.pivot = {0.f, 0.5f};
  contentRect.sizeDelta = {0.f, 0.f};
  contentRect.SetAnchoredPosition({0.f, 0.f});
  auto* row = content->AddComponent<ui::HorizontalLayoutGroup>();
  row->spacing = kCardGap;
  row->padding = {kRowPadding, kRowPadding, 0.f, 0.f};
  row->childAlignment = ui::TextAnchor::MiddleLeft;
  row->fitContentWidth = true;
  auto* scroll = levels->AddComponent<ui::ScrollView>();
  scroll->content = &contentRect;
  scroll->viewport = &ui::RectOf(*viewport);
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->movementType = ui::ScrollView::MovementType::Elastic;

  const Marks marks{Reticle(86.f), PlayBadge(42.f), Padlock({58.f, 70.f}), RoundedFill(kCard, 0.3f * kCard.x)};
  handler.obj_Levels.clear();
  for (int level = 1; level <= StaticVariables::iTotalLevels; ++level)
    handler.obj_Levels.push_back(LevelCard(*content, level, marks));

  // The details of the selected level.
  SceneObject* details = Panel(*page, "Details", kDetails);
  Place(details, kBottom, kDetails, kDetailsPos);
  ui::Text* title = Label(*details, "LevelTitle", "", kTop, {kDetails.x - 60.f, 48.f}, {0.f, -16.f}, 34, kGold);
  ui::Text* description =
      Label(*details, "Description", "", kTop, {kDetails.x - 60.f, 64.f}, {0.f, -66.f}, 22, kDescription);
  description->resizeTextForBestFit = true;
  description->resizeTextMinSize = 16;
  description->resizeTextMaxSize = 22;
  SceneObject* rule = Place(Child("Rule", *details), kTop, {kDetails.x - 60.f, 2.f}, {0.f, -140.f});
  AddImage(rule, Vec4(kPanelEdge.x, kPanelEdge.y, kPanelEdge.z, 0.35f), false);

  const auto statFill = RoundedFill(kStatBox, 18.f);
  const float step = kStatBox.x + 15.f;
  ui::Text* power = Stat(*details, "BulletPower", "BULLET POWER", -step, statFill).value;
  ui::Text* difficulty = Stat(*details, "Difficulty", "DIFFICULTY", 0.f, statFill).value;
  const StatBox reward = Stat(*details, "Reward", "REWARD", step, statFill);
  // The coin sits left of the figure, which is centred in what is left of the box.
  Place(&reward.value->sceneObject(), kBottom, {150.f, 50.f}, {24.f, 16.f});
  reward.value->color = kGold;
  SceneObject* coin = Place(Child("Coin", *reward.box), kBottom, {38.f, 38.f}, {-70.f, 22.f});
  AddImage(coin, kWhite, false)->sprite = Coin(38.f);

  SceneObject* play = Button(*page, "Play", "PLAY", kBottomRight, kPlay, kPlayPos, send("Play"), kGreen, 44);
  // An idle punch now and then draws the eye to the one button that starts the mission.
  auto* highlight = play->AddComponent<ButtonHighLightScript>();
  highlight->delayTime = 1.f;
  highlight->totalTime = 0.3f;
  highlight->changeAmount = 0.06f;

  handler.obj_LevelSelection = page;
  handler._contentRect = &contentRect;
  handler._scrRect = scroll;
  handler.txt_LevelTitle = title;
  handler.txt_lvlDes = description;
  handler.txt_ReqBulletVal = power;
  handler.txt_Difficulty = difficulty;
  handler.txt_RewardVal = reward.value;

  page->SetActive(false);
  return page;
}

}  // namespace scenes
