/*
 * Keeps the engine's list of enabled canvases and works out how many pixels a canvas unit takes.
 * Enabling adds a canvas to a list in the engine's module state; disabling or destroying removes
 * it. Sizes follow the UISystem's screen, or 1280 by 720 without one. LayOutAllCanvases does not
 * use the list: it walks the engine's objects and lays out root canvases.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "Geometry.h"
#include "ui/LayoutGroup.h"
#include "ui/UISystem.h"

namespace eng::ui {

namespace {
// The current engine's enabled canvases.
struct Enabled {
  std::vector<Canvas*> canvases;
};
std::vector<Canvas*>& Registry() { return Engine::Get().ModuleState<Enabled>().canvases; }
void Unregister(Canvas* c) {
  // Does nothing when there is no current engine or no list.
  if (Engine* e = Engine::Current())
    if (auto* enabled = e->FindModuleState<Enabled>()) std::erase(enabled->canvases, c);
}
}  // namespace

Vec2 CurrentScreenSize() {
  if (UISystem* s = UISystem::Current()) return s->screenSize();
  return {1280.f, 720.f};
}

float Canvas::scaleFactor() const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.f;
  Vec2 screen = CurrentScreenSize();
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
  if (expand) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // Blends the ratios as logarithms so that opposite ones cancel: 2 across and 0.5 down at m = 0.5
  // give 1 and -1, hence a scale of 1, where a plain average would give 1.25.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const { return CurrentScreenSize() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->sceneObject().GetComponent<Canvas>()) return false;
  return true;
}

const std::vector<Canvas*>& Canvas::ActiveCanvases() {
  static const std::vector<Canvas*> kNone;
  Engine* e = Engine::Current();
  Enabled* enabled = e ? e->FindModuleState<Enabled>() : nullptr;
  return enabled ? enabled->canvases : kNone;
}

void Canvas::LayOutAllCanvases() {
  Engine* e = Engine::Current();
  if (!e) return;
  for (auto& o : e->objects()) {
    auto* c = o->GetComponent<Canvas>();
    if (c && c->isRootCanvas()) detail::LayoutCanvas(*c);
  }
}

void Canvas::OnEnabled() {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}
void Canvas::OnDisabled() { Unregister(this); }
void Canvas::OnDestroyed() { Unregister(this); }

}  // namespace eng::ui
