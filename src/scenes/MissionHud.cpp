// The mission canvas: the HUD's pages, the scope overlay, the fire button and the zoom slider.
#include <algorithm>
#include <cmath>

#include "gameplay/GameManager.h"
#include "gameplay/MissionPages.h"
#include "gameplay/UIHandler.h"
#include "gameplay/ZoomSlider.h"
#include "render/ScreenOverlays.h"
#include "scenes/ScenePieces.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/PointerCallbacks.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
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
  static std::shared_ptr<ui::Sprite> sprite = MakeDisc(0.55f);
  return sprite;
}

// The fire button lies over the rifle's corner of the view: a ring with a faint face, so the
// rifle shows through it.
std::shared_ptr<ui::Sprite> Ring() {
  static std::shared_ptr<ui::Sprite> sprite = MakeDisc(0.12f);
  return sprite;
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
  scope->AddComponent<eng::ScopeView>();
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

}  // namespace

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
  return h;
}

}  // namespace scenes
