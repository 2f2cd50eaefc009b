// The mission canvas: the HUD's pages, the scope overlay, the fire button and the zoom slider.
#include <algorithm>
#include <cmath>

#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "gameplay/MissionPages.h"
#include "gameplay/ScopeView.h"
#include "gameplay/UIHandler.h"
#include "gameplay/ZoomScript.h"
#include "gameplay/ZoomSlider.h"
#include "input/Input.h"
#include "scenes/ScenePieces.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/PointerCallbacks.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace scenes {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

// A soft-edged white disc, tinted by the image colour: a solid ring round a face of `face`
// opacity. The round controls.
std::shared_ptr<ui::Sprite> MakeDisc(float face) {
  const int n = 128;
  std::vector<uint8_t> px(size_t(n) * n * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = x + 0.5f - n * 0.5f, dy = y + 0.5f - n * 0.5f;
      float d = std::sqrt(dx * dx + dy * dy) / (n * 0.5f);
      float rim = std::clamp((1.f - d) * n * 0.5f, 0.f, 1.f);  // antialiased edge
      px[(size_t(y) * n + x) * 4 + 3] = uint8_t(rim * (d < 0.86f ? face : 1.f) * 255.f);
    }
  return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
}

std::shared_ptr<ui::Sprite> Disc() {
  static const std::shared_ptr<ui::Sprite> sprite = MakeDisc(0.55f);
  return sprite;
}

// The fire button lies over the rifle's corner of the view: a ring with a faint face, so the
// rifle shows through it.
std::shared_ptr<ui::Sprite> Ring() {
  static const std::shared_ptr<ui::Sprite> sprite = MakeDisc(0.12f);
  return sprite;
}

// A magnifying glass, white on clear, with a plus (zoom in) or a minus (zoom out) in its lens.
std::shared_ptr<ui::Sprite> MagnifierIcon(bool plus) {
  const int n = 128;
  std::vector<uint8_t> px(size_t(n) * n * 4, 255);
  const float cx = n * 0.42f, cy = n * 0.42f, outer = n * 0.32f, inner = n * 0.24f;
  auto cover = [](float distanceInside) { return std::clamp(distanceInside + 0.5f, 0.f, 1.f); };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float px_ = x + 0.5f, py = y + 0.5f;  // rows run from the top
      const float d = std::hypot(px_ - cx, py - cy);
      float a = cover(std::min(outer - d, d - inner));  // the rim
      // The handle, from the rim toward the lower right.
      const float t = ((px_ - cx) + (py - cy)) / std::sqrt(2.f);
      const float side = std::abs((px_ - cx) - (py - cy)) / std::sqrt(2.f);
      if (t > outer - 2.f && t < n * 0.62f) a = std::max(a, cover(n * 0.065f - side));
      // The sign inside the lens.
      const float bar = n * 0.035f, arm = n * 0.13f;
      float sign = std::min(cover(bar - std::abs(py - cy)), cover(arm - std::abs(px_ - cx)));
      if (plus) sign = std::max(sign, std::min(cover(bar - std::abs(px_ - cx)), cover(arm - std::abs(py - cy))));
      a = std::max(a, sign);
      px[(size_t(y) * n + x) * 4 + 3] = uint8_t(a * 255.f);
    }
  return ui::Sprite::Create(std::make_shared<ui::Texture2D>(n, n, std::move(px)));
}

SceneObject* Panel(const std::string& name, eng::Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                  Vec2 size, Vec2 position) {
  SceneObject* go = ui::CreateUIObject(name, parent);
  auto& rt = ui::RectOf(*go);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.pivot = pivot;
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(position);
  return go;
}

SceneObject* Stretch(const std::string& name, eng::Transform* parent) {
  return Panel(name, parent, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
}

ui::Text* Label(SceneObject& go, const std::string& text, int size, ui::TextAnchor align) {
  auto* t = go.AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  t->color = Vec4(1.f, 1.f, 1.f, 0.95f);
  return t;
}

SceneObject* BuildScope(eng::Transform* canvas) {
  SceneObject* scope = Stretch("Scope", canvas);
  // The overlay draws the mask and crosshair; the second child is the aim indicator.
  Stretch("Reticle", &scope->transform());
  Stretch("AimIndicator", &scope->transform());
  scope->AddComponent<ScopeView>();
  scope->SetActive(false);
  return scope;
}

SceneObject* BuildFireButton(eng::Transform* parent) {
  SceneObject* fire = Panel("FireButton", parent, {1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f}, {170.f, 170.f}, {-46.f, 26.f});
  auto* img = fire->AddComponent<ui::Image>();
  img->sprite = Ring();
  img->color = Vec4(0.9f, 0.16f, 0.12f, 0.9f);
  auto* b = fire->AddComponent<ui::Button>();
  // Held down, the rifle fires again as soon as it is ready.
  b->onPointerDown.AddListener([](const ui::PointerEventData&) {
    if (GameManager::_instance) GameManager::_instance->CheckFire(true);
  });
  b->onPointerUp.AddListener([](const ui::PointerEventData&) {
    if (GameManager::_instance) GameManager::_instance->CheckFire(false);
  });
  SceneObject* label = Stretch("Label", &fire->transform());
  Label(*label, "FIRE", 30, ui::TextAnchor::MiddleCenter);
  return fire;
}

// A vertical slider in the left sixth of the screen, where a drag does not turn the view.
SceneObject* BuildZoomSlider(eng::Transform* parent, float maxValue) {
  SceneObject* go = Panel("ZoomSlider", parent, {0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.5f}, {70.f, 380.f}, {60.f, -20.f});
  auto* bg = go->AddComponent<ui::Image>();
  bg->color = Vec4(0.f, 0.f, 0.f, 0.35f);
  SceneObject* fillArea = Panel("Fill Area", &go->transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {-40.f, -30.f}, {0.f, 0.f});
  SceneObject* fill = Panel("Fill", &fillArea->transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
  auto* fillImg = fill->AddComponent<ui::Image>();
  fillImg->color = Vec4(0.95f, 0.8f, 0.25f, 0.8f);
  fillImg->raycastTarget = false;
  SceneObject* area = Panel("Handle Slide Area", &go->transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, -40.f}, {0.f, 0.f});
  SceneObject* handle = Panel("Handle", &area->transform(), {0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.5f}, {-10.f, 60.f}, {0.f, 0.f});  // 60 square
  auto* handleImg = handle->AddComponent<ui::Image>();
  handleImg->sprite = Disc();
  handleImg->color = Vec4(1.f, 1.f, 1.f, 0.95f);

  auto* slider = go->AddComponent<ui::Slider>();
  slider->direction = ui::Slider::Direction::BottomToTop;
  slider->fillRect = &ui::RectOf(*fill);
  slider->handleRect = &ui::RectOf(*handle);
  slider->targetGraphic = handleImg;
  slider->SetRange(0.f, maxValue);
  slider->SetValueWithoutNotify(0.f);

  auto* zoom = go->AddComponent<ZoomSlider>();
  zoom->MySlider = slider;
  auto* trigger = go->AddComponent<ui::PointerCallbacks>();
  trigger->Add(ui::PointerEventType::Down, [](ui::PointerEventData&) {
    if (ZoomSlider::myScript) ZoomSlider::myScript->SliderState(true);
  });
  trigger->Add(ui::PointerEventType::Up, [](ui::PointerEventData&) {
    if (ZoomSlider::myScript) ZoomSlider::myScript->SliderState(false);
  });
  SceneObject* label = Panel("Label", &go->transform(), {0.5f, 1.f}, {0.5f, 1.f}, {0.5f, 0.f}, {120.f, 30.f}, {0.f, 6.f});
  Label(*label, "ZOOM", 18, ui::TextAnchor::LowerCenter);
  return go;
}

// The on-screen zoom toggle (a phone has no Z key), above the fire button. A press restarts the
// look drag where the finger is, so that a finger sliding off the button turns the view from
// there, at the sensitivity of the new zoom.
SceneObject* BuildZoomButton(eng::Transform* parent) {
  SceneObject* go = Panel("ZoomButton", parent, {1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f}, {110.f, 110.f}, {-90.f, 260.f});
  auto* back = go->AddComponent<ui::Image>();
  back->sprite = Disc();
  back->color = Vec4(0.f, 0.f, 0.f, 0.45f);
  SceneObject* icon = Panel("Icon", &go->transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
  auto* img = icon->AddComponent<ui::Image>();
  img->raycastTarget = false;
  img->sprite = ZoomIcon(true);
  auto* b = go->AddComponent<ui::Button>();
  b->onPointerDown.AddListener([](const ui::PointerEventData& e) {
    if (CameraController* look = CameraController::myScript) {
      look->SetTouchPosition();
      look->ButtonEventDown(e.position);
    }
  });
  return go;
}

// The look zoom's drag bar, beside the zoom button; shown while the zoom toggle is on.
SceneObject* BuildZoomBar(eng::Transform* parent) {
  SceneObject* go = Panel("ZoomBar", parent, {1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f}, {44.f, 300.f}, {-250.f, 60.f});
  auto* bg = go->AddComponent<ui::Image>();
  bg->color = Vec4(0.f, 0.f, 0.f, 0.35f);
  SceneObject* handle = Panel("Handle", &go->transform(), {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.5f}, {44.f, 44.f}, {0.f, 0.f});
  auto* handleImg = handle->AddComponent<ui::Image>();
  handleImg->sprite = Disc();
  handleImg->color = Vec4(1.f, 1.f, 1.f, 0.95f);
  handleImg->raycastTarget = false;
  auto* bar = go->AddComponent<ZoomScript>();
  bar->SliderObj = &handle->transform();
  auto* trigger = go->AddComponent<ui::PointerCallbacks>();
  trigger->Add(ui::PointerEventType::Down, [go = eng::Ref<SceneObject>(go)](ui::PointerEventData&) {
    SceneObject* o = go.get();
    auto* z = o ? o->GetComponent<ZoomScript>() : nullptr;
    if (!z) return;
    // The bar works between its own ends, wherever the screen's shape has put them.
    const ui::Rect r = ui::RectOf(*o).screenRect();
    const float h = static_cast<float>(eng::Screen::height());
    z->Height_Min = r.y / h;
    z->Height_Max = (r.y + r.height) / h;
    z->Height_Total = z->Height_Max - z->Height_Min;
    z->Touch_Enable = true;
  });
  // No label: the zoom button beside it says what it does, and "ZOOM" is the scope slider's.
  go->SetActive(false);
  return go;
}

}  // namespace

std::shared_ptr<ui::Sprite> ZoomIcon(bool zoomIn) {
  static const std::shared_ptr<ui::Sprite> in = MagnifierIcon(true), out = MagnifierIcon(false);
  return zoomIn ? in : out;
}

MissionHud BuildMissionHud(float zoomSliderMax) {
  MissionHud h;
  h.canvas = ui::CreateUIObject("MissionCanvas");
  auto* canvas = h.canvas->AddComponent<ui::Canvas>();
  canvas->sortOrder = 0;
  canvas->expand = true;  // the 1280x720 layout holds from 4:3 to 21:9
  // The scope draws under the UI whatever its place; first, it is also first in the tree.
  h.scope = BuildScope(&h.canvas->transform());
  auto* handler = h.canvas->AddComponent<UIHandler>();
  MissionPages pages = BuildMissionPages(*h.canvas, *handler);
  h.inGameUI = pages.hud;
  // On the HUD page, so that hiding the HUD hides them too.
  h.fireButton = BuildFireButton(&pages.hud->transform());
  h.zoomSlider = BuildZoomSlider(&pages.hud->transform(), zoomSliderMax);
  h.zoomButton = BuildZoomButton(&pages.hud->transform());
  h.zoomBar = BuildZoomBar(&pages.hud->transform());
  return h;
}

}  // namespace scenes
