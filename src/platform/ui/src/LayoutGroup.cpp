/*
 * Lays out a UI tree: it starts at a canvas, or at the topmost object when the ancestry has none,
 * and walks down depth first. At each object the row layout runs first, then the slider visuals
 * and control tints, then the object's own position is synced. The resulting rectangle is handed
 * down as the children's parent rectangle, so a parent is settled before its children are placed.
 * Whether canvas groups allow presses travels down the same recursion as a flag.
 */
#include "ui/LayoutGroup.h"

#include "core/SceneObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "Geometry.h"
#include "ui/LayoutRect.h"
#include "ui/Control.h"
#include "ui/Slider.h"

namespace eng::ui {

void HorizontalLayoutGroup::Apply() {
  auto* self = GetComponent<LayoutRect>();
  if (!self) return;
  std::vector<LayoutRect*> kids;
  for (Transform* t : transform().children()) {
    SceneObject& g = t->sceneObject();
    if (!g.selfActive()) continue;
    if (auto* rt = g.GetComponent<LayoutRect>()) kids.push_back(rt);
  }
  const int row = static_cast<int>(childAlignment) / 3;  // 0 upper, 1 middle, 2 lower
  const float ay = row == 0 ? 1.f : row == 1 ? 0.5f : 0.f;
  float total = padding.left + padding.right;
  for (size_t i = 0; i < kids.size(); ++i) total += kids[i]->sizeDelta.x + (i > 0 ? spacing : 0.f);
  // Must come before the children are placed: SetAnchoredPosition measures this rectangle, and its
  // left edge moves with its width.
  if (fitContentWidth) self->SetSizeWithCurrentAnchors(0, total);

  float x = padding.left;
  for (LayoutRect* rt : kids) {
    rt->SetAnchors({0.f, ay}, {0.f, ay});
    Vec2 size = rt->sizeDelta;
    // The y offset is that of the pivot, not of an edge. Upper row with top padding 10, height 40
    // and pivot 0.5: -10 - 20 = -30, which puts the child's top edge 10 below the parent's.
    float y = row == 0   ? -padding.top - (1.f - rt->pivot.y) * size.y
              : row == 1 ? (padding.bottom - padding.top) * 0.5f + (rt->pivot.y - 0.5f) * size.y
                         : padding.bottom + rt->pivot.y * size.y;
    rt->SetAnchoredPosition({x + rt->pivot.x * size.x, y});
    x += size.x + spacing;
  }
}

namespace detail {

namespace {
// `groupsAllow`: the canvas groups above let presses through (for the controls' tints).
void LayoutNode(SceneObject& go, const Rect& parentRect, bool groupsAllow) {
  LayoutRect* rt = nullptr;
  HorizontalLayoutGroup* row = nullptr;
  Slider* slider = nullptr;
  Control* selectable[4] = {};
  int selectables = 0;
  for (auto& c : go.components()) {
    auto* u = dynamic_cast<UIComponent*>(c.get());
    if (!u || u->isDestroyed()) continue;
    const uint32_t k = u->uiKind();
    if (k & UIComponent::kRect) {
      rt = static_cast<LayoutRect*>(u);
    } else if (k & UIComponent::kGroup) {
      auto* g = static_cast<CanvasGroup*>(u);
      // A group with interactable off closes everything below it; one that is on reopens what an
      // ancestor closed only if it ignores parent groups.
      if (g->enabled()) groupsAllow = g->interactable && (groupsAllow || g->ignoreParentGroups);
    } else if (k & UIComponent::kRowLayout) {
      if (u->enabled()) row = static_cast<HorizontalLayoutGroup*>(u);
    } else if (k & UIComponent::kControl) {
      if (k & UIComponent::kSlider) slider = static_cast<Slider*>(u);
      if (selectables < 4) selectable[selectables++] = static_cast<Control*>(u);
    }
  }
  // The loop above only gathers these, so the order of the components does not matter and the
  // tints see the final groupsAllow.
  if (row) row->Apply();
  if (slider) slider->UpdateVisuals();
  for (int i = 0; i < selectables; ++i) selectable[i]->RefreshTint(groupsAllow);
  if (rt) rt->SyncChildLocalPosition(parentRect);
  // Without a LayoutRect the object is transparent to layout, and its children measure against the
  // same parent rectangle.
  Rect own = rt ? rt->RectFor(parentRect.size()) : parentRect;
  for (Transform* t : go.transform().children()) LayoutNode(t->sceneObject(), own, groupsAllow);
}
}  // namespace

void LayoutCanvas(Canvas& canvas) {
  SceneObject& go = canvas.sceneObject();
  Vec2 screen = CurrentScreenSize();
  float s = canvas.scaleFactor();
  Transform& t = go.transform();
  t.SetPosition(Vec3(screen * 0.5f, 0.f));
  t.SetRotation(QuatIdentity());
  t.SetLocalScale(Vec3(s, s, 1.f));
  // LayoutNode runs on the children only, so the canvas object's own rows are applied here.
  for (auto& c : go.components())
    if (auto* g = dynamic_cast<HorizontalLayoutGroup*>(c.get()); g && g->enabled()) g->Apply();
  Rect own = LocalRectOf(go);
  for (Transform* k : t.children()) LayoutNode(k->sceneObject(), own, EffectiveGroup(go).interactable);
}

}  // namespace detail

void LayoutRebuilder::RebuildLayoutNow(LayoutRect* rect) {
  if (!rect) return;
  SceneObject* top = &rect->sceneObject();
  Canvas* root = nullptr;
  for (SceneObject* g = top; g; g = g->transform().parent() ? &g->transform().parent()->sceneObject() : nullptr) {
    top = g;
    // Later hits overwrite earlier ones, so this ends as the outermost canvas.
    if (auto* c = g->GetComponent<Canvas>()) root = c;
  }
  if (root) {
    detail::LayoutCanvas(*root);
    return;
  }
  for (Transform* k : top->transform().children())
    detail::LayoutNode(k->sceneObject(), LocalRectOf(*top), EffectiveGroup(*top).interactable);
}

}  // namespace eng::ui
