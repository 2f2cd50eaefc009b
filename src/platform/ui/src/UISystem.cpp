/*
 * Lays out the active root canvases, turns input into pointer events on them and draws them. Walk
 * carries the matrix, alpha, raycast blocking and clip down each tree, and both CastRayAll and
 * Draw run on it, so hits follow the drawing order. OnFrameBegin lays out and then feeds mouse and
 * touches to PointerDown, PointerMove and PointerUp, which keep their state per pointer in
 * pointers_ between frames. Draw batches meshes by texture and clip, with handles cached in
 * textures_ for one renderer at a time.
 */
#include "ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "input/Input.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "Geometry.h"
#include "ui/Graphic.h"
#include "ui/ClipMask.h"
#include "ui/LayoutRect.h"
#include "ui/Texture.h"

namespace eng::ui {

namespace {

// State that Walk hands from an object to its children. clip means something only while clipped is
// set.
struct Node {
  Mat4 world{1.f};
  Rect rect;  // the object's own rectangle
  float alpha = 1.f;
  bool blocks = true;
  bool clipped = false;
  Rect clip;
};

SceneObject* Parent(SceneObject* g) { return g->transform().parent() ? &g->transform().parent()->sceneObject() : nullptr; }

// Visits the active subtree in drawing order with the combined state of the groups and masks above.
template <class F>
void Walk(SceneObject& go, const Node& parent, bool root, F& visit, std::vector<Graphic*>& scratch) {
  // Stopping here leaves out the whole subtree, not just this object.
  if (!go.selfActive() || go.isDestroyed()) return;
  Node n = parent;
  const Transform& t = go.transform();
  // The root takes its full matrix from the scene; below it the matrices are multiplied on the way
  // down.
  n.world = root ? t.localToWorldMatrix()
                 : parent.world * detail::LocalMatrix(t.localPosition(), t.localRotation(), t.localScale());
  // scratch serves as one stack for the whole walk. An object's graphics sit from first on and are
  // removed before the children are visited, so the span given to visit holds only during that
  // call.
  size_t first = scratch.size();
  bool masked = false;
  const LayoutRect* rt = nullptr;
  for (auto& c : go.components()) {
    auto* u = dynamic_cast<UIComponent*>(c.get());
    if (!u || u->isDestroyed()) continue;
    const uint32_t k = u->uiKind();
    if (k & UIComponent::kRect) {
      rt = static_cast<const LayoutRect*>(u);
    } else if (k & UIComponent::kGraphic) {
      scratch.push_back(static_cast<Graphic*>(u));
    } else if (k & UIComponent::kGroup) {
      auto* cg = static_cast<CanvasGroup*>(u);
      if (!cg->enabled()) continue;
      // Replaces what was inherited instead of combining with it. Under a parent alpha of 0.5, a
      // group of 0.5 gives 0.25, or 0.5 when it ignores its parents.
      if (cg->ignoreParentGroups) {
        n.alpha = cg->alpha;
        n.blocks = cg->blocksRaycasts;
      } else {
        n.alpha *= cg->alpha;
        n.blocks = n.blocks && cg->blocksRaycasts;
      }
    } else if (k & UIComponent::kMask) {
      masked = masked || u->enabled();
    }
  }
  // Without a LayoutRect the object takes over its parent's rectangle.
  n.rect = root ? LocalRectOf(go) : rt ? rt->RectFor(parent.rect.size()) : parent.rect;
  // Needs n.rect, so it comes after it. The clip applies to the object's own graphics too, and
  // nested masks can only narrow it.
  if (masked) {
    Rect r = detail::ScreenBounds(n.world, n.rect);
    n.clip = n.clipped ? detail::Intersect(n.clip, r) : r;
    n.clipped = true;
  }
  visit(go, n, std::span<Graphic* const>(scratch.data() + first, scratch.size() - first));
  scratch.resize(first);
  // Each call copies n, so one child's changes do not reach its siblings.
  for (Transform* k : t.children()) Walk(k->sceneObject(), n, false, visit, scratch);
}

// Flips y to count from the top and rounds outward, so partly covered pixels stay in. On a screen
// 600 high, y 100 and height 50.5 run from floor(449.5) = 449 to 500, a height of 51. Sizes are at
// least 1.
ScissorRect ToScissor(const Rect& r, float screenHeight) {
  int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.x + r.width));
  int y0 = static_cast<int>(std::floor(screenHeight - (r.y + r.height)));
  int y1 = static_cast<int>(std::ceil(screenHeight - r.y));
  return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

bool SameClip(const ScissorRect& a, const ScissorRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Finds the nearest object that is, or is above, both a and b. The result is null when either is
// null or they share no ancestor.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = Parent(x))
    for (SceneObject* y = b; y; y = Parent(y))
      if (x == y) return x;
  return nullptr;
}

}  // namespace

UISystem::UISystem() = default;
UISystem::~UISystem() = default;

UISystem* UISystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetService<UISystem>() : nullptr;
}

void UISystem::SetScreenSize(Vec2 size) {
  // Written as a negated test so that NaN is refused along with zero and negative sizes.
  if (!(size.x > 0 && size.y > 0)) {
    Log::Warning("UI: ignoring a screen size of " + std::to_string(size.x) + "x" + std::to_string(size.y));
    return;
  }
  screen_ = size;
}

std::vector<Canvas*> UISystem::RootCanvasesInOrder() const {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::ActiveCanvases())
    if (!c->isDestroyed() && c->enabledAndActive() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    // Equal sort orders fall back to the instance id, so the order does not depend on how the
    // active list is arranged.
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->instanceId() < b->instanceId();
  });
  return out;
}

void UISystem::UpdateLayout() {
  for (Canvas* c : RootCanvasesInOrder()) detail::LayoutCanvas(*c);
}

// The screen size has to be known before layout, and layout done before input is tested against
// it.
void UISystem::OnFrameBegin() {
  if (readInput && InputSystem::Get()) {
    Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (screen != screen_) SetScreenSize(screen);
  }
  UpdateLayout();
  if (readInput) ReadInput();
}

void UISystem::ReadInput() {
  if (!InputSystem::Get()) return;
  // The input system never reports a press and a release of one button in the same frame.
  const Vec2 mouse = Input::mousePosition();
  // A press is tested before a hold, so the frame of a press sends only PointerDown. A release
  // passes its position on, and PointerUp handles any last movement.
  if (Input::MousePressed(0))
    PointerDown(kMousePointer, mouse);
  else if (Input::MouseHeld(0))
    PointerMove(kMousePointer, mouse);
  else if (Input::MouseReleased(0))
    PointerUp(kMousePointer, mouse);
  for (const Touch& t : Input::touches()) {
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved: PointerMove(t.fingerId, t.position); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: PointerUp(t.fingerId, t.position); break;
    }
  }
}

// ---------------------------------------------------------------- hit testing

std::vector<RayHit> UISystem::CastRayAll(Vec2 pos) const {
  std::vector<RayHit> hits;
  std::vector<Graphic*> scratch;
  for (Canvas* canvas : RootCanvasesInOrder()) {
    auto visit = [&](SceneObject& go, const Node& n, std::span<Graphic* const> graphics) {
      if (!n.blocks || graphics.empty()) return;
      // What a mask cuts away cannot be hit. Alpha is not looked at, so a fully transparent
      // graphic can still be.
      if (n.clipped && !n.clip.Contains(pos)) return;
      Vec2 local;
      bool projected = false, inside = false;
      for (Graphic* g : graphics) {
        if (!g->raycastTarget || !g->enabledAndActive()) continue;
        // The point is projected once per object, and only when one of its graphics can take a
        // hit. A failed projection counts as outside.
        if (!projected) {
          projected = true;
          inside = detail::ScreenToLocal(n.world, pos, &local) && n.rect.Contains(local);
        }
        if (inside) hits.push_back({g, &go, canvas});
      }
    };
    Walk(canvas->sceneObject(), Node{}, true, visit, scratch);
  }
  // The walk goes in drawing order, so after reversing, the topmost graphic comes first, as TopHit
  // expects.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

SceneObject* UISystem::TopHit(Vec2 pos) const {
  auto hits = CastRayAll(pos);
  return hits.empty() ? nullptr : hits.front().sceneObject;
}

bool UISystem::IsPointerOverUI(Vec2 pos) const { return TopHit(pos) != nullptr; }

// ---------------------------------------------------------------- pointer events

void UISystem::Refresh(PointerState& s) const {
  s.data.pointerEnter = s.enter.get();
  s.data.pointerPress = s.press.get();
  s.data.rawPointerPress = s.rawPress.get();
  s.data.pointerDrag = s.drag.get();
}

// Sends Exit from the old object upward and Enter from the new one upward, both stopping below
// their common ancestor. Moving between two buttons in one panel gives one an Exit and the other
// an Enter, and the panel nothing.
void UISystem::HandleEnterExit(PointerState& s, SceneObject* newEnter) {
  PointerEventData& d = s.data;
  SceneObject* cur = s.enter.get();
  if (!newEnter || !cur) {
    // Works on a copy and clears the list first, so a handler that leads back here does not
    // disturb the loop.
    auto hovered = s.hovered;
    s.hovered.clear();
    Refresh(s);
    for (auto& h : hovered) events::Execute(h.get(), PointerEventType::Exit, d);
    if (!newEnter) {
      s.enter.reset();
      Refresh(s);
      return;
    }
    // With no old object there is no common ancestor, so Enter goes all the way up from the new
    // one.
    cur = nullptr;
  }
  if (cur == newEnter) return;
  SceneObject* common = CommonRoot(cur, newEnter);
  for (SceneObject* t = cur; t && t != common; t = Parent(t)) {
    // Also removes entries whose object no longer exists.
    std::erase_if(s.hovered, [t](const Ref<SceneObject>& r) { return r.get() == t || !r; });
    events::Execute(t, PointerEventType::Exit, d);
  }
  // Set between the two loops: Exit handlers still see the old pointerEnter, Enter handlers the
  // new one.
  s.enter = newEnter;
  Refresh(s);
  for (SceneObject* t = newEnter; t && t != common; t = Parent(t)) {
    s.hovered.emplace_back(t);
    events::Execute(t, PointerEventType::Enter, d);
  }
}

void UISystem::PointerDown(int id, Vec2 pos) {
  UpdateLayout();
  // A second press without a release first ends the earlier one at its last position, so that its
  // Up, and EndDrag if it was dragging, are still sent.
  if (IsPointerDown(id)) PointerUp(id, pointers_[id].data.position);
  PointerState& s = pointers_[id];
  PointerEventData& d = s.data;
  d = PointerEventData{};
  d.pointerId = id;
  d.position = d.pressPosition = pos;
  s.press.reset();
  s.rawPress.reset();
  s.drag.reset();
  s.down = true;
  SceneObject* hit = TopHit(pos);
  d.hit = hit;
  HandleEnterExit(s, hit);
  d.eligibleForClick = true;
  Refresh(s);
  SceneObject* pressed = events::ExecuteHierarchy(hit, PointerEventType::Down, d);
  // When no object took the Down event, the click handler counts as pressed; otherwise a control
  // that handles only Click would fail the comparison in PointerUp.
  if (!pressed) pressed = events::GetEventHandler(hit, PointerEventType::Click);
  s.press = pressed;
  s.rawPress = hit;
  s.drag = events::GetEventHandler(hit, PointerEventType::Drag);
  Refresh(s);
  // Sent at the press itself, before any movement has been measured against the drag threshold.
  if (SceneObject* drag = s.drag.get()) events::Execute(drag, PointerEventType::InitializePotentialDrag, d);
}

void UISystem::ProcessMove(PointerState& s, Vec2 pos) {
  PointerEventData& d = s.data;
  // Must be taken before position is overwritten in the next line.
  d.delta = pos - d.position;
  d.position = pos;
  SceneObject* hit = TopHit(pos);
  d.hit = hit;
  HandleEnterExit(s, hit);
  Refresh(s);
  SceneObject* drag = s.drag.get();
  if (!drag) return;
  // Measured from where the press began, not from the last move, so a slow drag starts too. With a
  // threshold of 10, moves of 6 and then 5 in one direction start it on the second, at 11.
  if (!d.dragging && (!d.useDragThreshold || glm::length(pos - d.pressPosition) >= pixelDragThreshold)) {
    events::Execute(drag, PointerEventType::BeginDrag, d);
    d.dragging = true;
  }
  if (!d.dragging) return;
  // When the pressed object is itself the drag target, the press stays and a release over it can
  // still click.
  if (s.press.get() != drag) {
    // The drag belongs to something around the pressed control: the press ends without a click.
    events::Execute(s.press.get(), PointerEventType::Up, d);
    d.eligibleForClick = false;
    s.press.reset();
    s.rawPress.reset();
    Refresh(s);
  }
  events::Execute(drag, PointerEventType::Drag, d);
}

void UISystem::PointerMove(int id, Vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;  // pointers act only while held
  // A pointer held still sends no events, although ReadInput calls this on each frame of a hold.
  if (pos == it->second.data.position) return;
  UpdateLayout();
  ProcessMove(it->second, pos);
}

void UISystem::PointerUp(int id, Vec2 pos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.down) return;
  UpdateLayout();
  PointerState& s = it->second;
  PointerEventData& d = s.data;
  // The last stretch of movement is handled while the pointer still counts as down, so a drag
  // reaches its final position before it ends.
  if (pos != d.position) ProcessMove(s, pos);
  s.down = false;
  SceneObject* hit = TopHit(pos);
  d.hit = hit;
  Refresh(s);
  SceneObject* press = s.press.get();
  events::Execute(press, PointerEventType::Up, d);
  SceneObject* upHandler = events::GetEventHandler(hit, PointerEventType::Click);
  // A click needs the release to find the same handler as the press, and no drag that took the
  // press away.
  if (press && press == upHandler && d.eligibleForClick) events::Execute(press, PointerEventType::Click, d);
  if (SceneObject* drag = s.drag.get(); drag && d.dragging) events::Execute(drag, PointerEventType::EndDrag, d);
  d.eligibleForClick = false;
  d.dragging = false;
  s.press.reset();
  s.rawPress.reset();
  s.drag.reset();
  // Pointers act only while held, so a release also ends hovering.
  HandleEnterExit(s, nullptr);
}

void UISystem::ReleaseAllPointers() {
  // Collected first because PointerUp runs handlers, which may change pointers_ during the loop.
  std::vector<std::pair<int, Vec2>> held;
  for (auto& [id, s] : pointers_)
    if (s.down) held.emplace_back(id, s.data.position);
  for (auto& [id, pos] : held) PointerUp(id, pos);
}

bool UISystem::IsPointerDown(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down;
}

// Also null while the pointer is down, if nothing was pressed or a drag has ended the press.
SceneObject* UISystem::PressedObject(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down ? it->second.press.get() : nullptr;
}

// ---------------------------------------------------------------- drawing

TextureHandle UISystem::Resolve(Renderer2D& r, const std::shared_ptr<Texture2D>& tex) {
  auto it = textures_.find(tex->id());
  if (it == textures_.end()) {
    // A failed upload is stored as well, so the error is not logged again on the next draw.
    TextureHandle h = UploadTexture(r, *tex);
    if (!h) Log::Error("UI: the renderer refused a " + std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " texture");
    it = textures_.emplace(tex->id(), TextureEntry{tex, h, tex->version()}).first;
  } else if (it->second.version != tex->version()) {
    // With coverage() set the texture is uploaded anew under a new handle; otherwise the pixels
    // are replaced and the handle stays.
    if (tex->coverage()) {
      if (it->second.handle) r.DestroyTexture(it->second.handle);
      it->second.handle = UploadTexture(r, *tex);
    } else if (it->second.handle) {
      r.UpdateTexture(it->second.handle, tex->pixels().data());
    }
    it->second.version = tex->version();
  }
  return it->second.handle;
}

void UISystem::PurgeTextures(Renderer2D& r) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // The cache does not keep textures alive. Their handles are released here once nothing else
    // holds them.
    if (it->second.texture.expired()) {
      if (it->second.handle) r.DestroyTexture(it->second.handle);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Drops the handles without calling the renderer. With renderer_ null, the next Draw uploads
// whatever it needs again.
void UISystem::ForgetRendererTextures() {
  textures_.clear();
  renderer_ = nullptr;
}

void UISystem::Draw(Renderer2D& r) {
  if (renderer_ != &r) {
    textures_.clear();  // handles belong to the renderer that made them
    renderer_ = &r;
  }
  Vec2 size = r.screenSize();
  // The renderer's size wins over the one set earlier, and has to be taken over before the layout
  // below.
  if (size.x > 0 && size.y > 0 && size != screen_) {
    if (InputSystem::Get() && !warnedSize_)
      Log::Warning("UI: the renderer draws " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                   " but the screen is " + std::to_string(int(screen_.x)) + "x" + std::to_string(int(screen_.y)) +
                   "; laying out for the renderer");
    warnedSize_ = true;
    screen_ = size;
  }
  UpdateLayout();

  stats_ = {};
  const float H = screen_.y;
  std::vector<Vertex2D> batch;
  TextureHandle batchTex;
  ScissorRect batchClip;
  // Has to run before batchTex or batchClip changes, because the vertices collected so far belong
  // to the old pair. With an empty batch it does nothing.
  auto flush = [&] {
    if (batch.empty()) return;
    r.SubmitTriangles(batch.data(), batch.size(), batchTex, batchClip);
    ++stats_.submissions;
    stats_.vertices += batch.size();
    batch.clear();
  };
  GraphicMesh mesh;
  std::vector<Graphic*> scratch;
  for (Canvas* canvas : RootCanvasesInOrder()) {
    const float ppu = canvas->scaleFactor();
    auto visit = [&](SceneObject&, const Node& n, std::span<Graphic* const> graphics) {
      if (n.alpha <= 0.f || graphics.empty()) return;
      // An empty clip must be caught here, since ToScissor would widen it to one pixel.
      if (n.clipped && (n.clip.width <= 0 || n.clip.height <= 0)) return;
      const ScissorRect clip = n.clipped ? ToScissor(n.clip, H) : ScissorRect{};
      for (Graphic* g : graphics) {
        if (!g->enabledAndActive() || g->drawColor().w * n.alpha <= 0.f) continue;
        mesh.Clear();
        g->OnPopulateMesh(mesh, n.rect, ppu);
        if (mesh.vertices.empty()) continue;
        TextureHandle tex = mesh.texture ? Resolve(r, mesh.texture) : TextureHandle{};
        // Only neighbours in drawing order are merged, which keeps overlaps right. Textures A, A,
        // B, A under one clip make three submissions.
        if (!(tex == batchTex) || !SameClip(clip, batchClip)) {
          flush();
          batchTex = tex;
          batchClip = clip;
        }
        for (const UIVertex& v : mesh.vertices) {
          // The mesh counts y from the bottom and the renderer from the top, hence H - w.y. Group
          // alpha goes into the vertex colour: 0.8 under a group of 0.5 becomes 0.4.
          Vec4 w = n.world * Vec4(v.pos, 0.f, 1.f);
          batch.push_back({Vec2(w.x, H - w.y), v.uv, Vec4(Vec3(v.color), v.color.w * n.alpha)});
        }
        ++stats_.graphics;
      }
    };
    Walk(canvas->sceneObject(), Node{}, true, visit, scratch);
  }
  flush();
  // Comes after the last flush, so no collected vertices still wait on a handle that is destroyed
  // here.
  if (++drawCount_ % 120 == 0) PurgeTextures(r);
  stats_.textures = textures_.size();
}

}  // namespace eng::ui
