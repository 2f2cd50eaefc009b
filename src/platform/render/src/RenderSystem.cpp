/*
 * Runs a frame from the registry lists to the drawing calls. RenderFrame gathers drawable items
 * with their world bounds, then for each camera in depth order culls them, records statistics and
 * calls DrawCamera. Overlay drawers run after the cameras, and what they pass to SubmitTriangles
 * waits in submissions_ until Draw2D. The overlay list lives in the engine's module state and
 * stays fixed while it is being drawn, so drawers may add or remove others from inside their own
 * call.
 */
#include "render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "core/Log.h"
#include "render/ParticleSystem.h"
#include "RenderRegistry.h"
#include "render/RenderQuality.h"

namespace eng {

// ---------------------------------------------------------------- RenderHooks

namespace {
struct DrawerEntry {
  int id;
  int order;
  RenderHooks::OverlayDrawer fn;
  bool removed = false;
};
// While drawing is set, list must not grow or shrink: additions wait in pending and removals just
// set the flag. DrawOverlays settles both once the loop is over.
struct Drawers {
  std::vector<DrawerEntry> list;  // sorted by order, then by insertion
  std::vector<DrawerEntry> pending;
  int nextId = 1;
  bool drawing = false;
  ScissorRect sceneClip;
};
// Needs a current engine. Code that may run during shutdown uses FindModuleState instead and
// accepts null.
Drawers& TheDrawers() { return Engine::Get().ModuleState<Drawers>(); }
void InsertSorted(std::vector<DrawerEntry>& list, DrawerEntry e) {
  // upper_bound places a new entry after those of equal order, so drawers with the same order run
  // in the order they were added.
  auto it = std::upper_bound(list.begin(), list.end(), e.order,
                             [](int order, const DrawerEntry& x) { return order < x.order; });
  list.insert(it, std::move(e));
}
}  // namespace

// Returns an id for RemoveOverlayDrawer. Ids start at 1, so 0 means the drawer was refused.
int RenderHooks::AddOverlayDrawer(OverlayDrawer drawer, int order) {
  Drawers& d = TheDrawers();
  if (!drawer) {
    Log::Error("overlay drawer not added: it is empty");
    return 0;
  }
  DrawerEntry e{d.nextId++, order, std::move(drawer)};
  int id = e.id;
  if (d.drawing)
    d.pending.push_back(std::move(e));
  else
    InsertSorted(d.list, std::move(e));
  return id;
}

void RenderHooks::RemoveOverlayDrawer(int id) {
  // Services remove theirs while the engine goes away; there may be none by then.
  Engine* engine = Engine::Current();
  Drawers* found = engine ? engine->FindModuleState<Drawers>() : nullptr;
  if (!found) return;
  Drawers& d = *found;
  for (auto* v : {&d.list, &d.pending})
    for (auto& e : *v)
      if (e.id == id) e.removed = true;
  // During drawing the entry stays in place, because erasing it could destroy the function that is
  // running right now. An unknown id changes nothing.
  if (!d.drawing)
    d.list.erase(std::remove_if(d.list.begin(), d.list.end(), [](auto& e) { return e.removed; }), d.list.end());
}

size_t RenderHooks::drawerCount() {
  size_t n = 0;
  for (auto& e : TheDrawers().list) n += !e.removed;
  for (auto& e : TheDrawers().pending) n += !e.removed;
  return n;
}

// Pending drawers can be dropped even during drawing, since none of them is running.
void RenderHooks::Clear() {
  Drawers& d = TheDrawers();
  if (d.drawing) {
    for (auto& e : d.list) e.removed = true;
    d.pending.clear();
    return;
  }
  d.list.clear();
  d.pending.clear();
}

void RenderHooks::SetSceneClip(ScissorRect visible) {
  // A rectangle without area is stored as the default one, so callers see a single form of "no
  // clip".
  if (visible.w <= 0 || visible.h <= 0) visible = {};
  TheDrawers().sceneClip = visible;
}

ScissorRect RenderHooks::sceneClip() {
  Engine* engine = Engine::Current();
  Drawers* d = engine ? engine->FindModuleState<Drawers>() : nullptr;
  return d ? d->sceneClip : ScissorRect{};
}

void RenderHooks::DrawOverlays(Renderer2D& r) {
  Drawers& d = TheDrawers();
  // A nested call would erase and insert entries under the outer loop.
  if (d.drawing) {
    Log::Error("overlay drawers called while they are drawing; ignored");
    return;
  }
  d.drawing = true;
  // By index: a drawer may add others (they wait in `pending`), never reallocating `list`.
  for (size_t i = 0; i < d.list.size(); ++i)
    if (!d.list[i].removed) d.list[i].fn(r);
  d.drawing = false;
  d.list.erase(std::remove_if(d.list.begin(), d.list.end(), [](auto& e) { return e.removed; }), d.list.end());
  // Drawers added during this pass run from the next one on. Those removed while still waiting are
  // dropped here.
  for (auto& e : d.pending)
    if (!e.removed) InsertSorted(d.list, std::move(e));
  d.pending.clear();
}

// ---------------------------------------------------------------- RenderSystem

RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetService<RenderSystem>() : nullptr;
}

// The pointer leads into the statistics that RenderFrame replaces, so do not keep it across
// frames. Null means the camera was not drawn.
const CameraFrameStats* RenderSystem::StatsFor(const Camera* c) const {
  for (auto& s : stats_.cameras)
    if (s.camera == c) return &s;
  return nullptr;
}

void RenderSystem::OnRender() {
  if (suspended_) {
    // A negative value means there is no previous frame. The first frame after a suspension
    // therefore adds no time, and the pause does not show up as one huge frame.
    lastRealTime_ = -1.0;  // the time away is no frame's
    return;
  }
  if (Engine* e = Engine::Current()) {
    const double now = e->realTime();
    if (lastRealTime_ >= 0.0) frameTimes_.Add(now - lastRealTime_);
    lastRealTime_ = now;
  }
  RenderFrame();
}

// Queues a copy of the vertices, so the caller's buffer may go away at once. The count must be a
// multiple of 3. A default texture handle is accepted as untextured, but one that names a missing
// texture is refused.
void RenderSystem::SubmitTriangles(const Vertex2D* vertices, size_t count, TextureHandle tex, ScissorRect clip) {
  if (count == 0) return;
  if (!vertices || count % 3 != 0) {
    Log::Error("2D triangles not drawn: " + std::to_string(count) + " vertices is not a whole number of triangles");
    return;
  }
  if (tex && !HasTexture(tex)) {
    Log::Error("2D triangles not drawn: texture " + std::to_string(tex.id) + " does not exist");
    return;
  }
  Submission2D s;
  s.vertices.assign(vertices, vertices + count);
  s.texture = tex;
  s.clip = clip;
  submissions_.push_back(std::move(s));
}

namespace {

// The six clip planes, taken from sums and differences of the matrix rows. A point is inside when
// its dot product with each plane is not negative: r3 + r0 states x >= -w, and r3 - r0 states x <=
// w. The planes are not normalised, since just the sign is used.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  bool Intersects(const Aabb& b) const {
    for (const Vec4& p : planes) {
      // Picks the corner farthest along the plane's normal. If even that one is behind the plane,
      // the whole box is. A box near a frustum corner can pass without being visible, which costs
      // a draw but loses nothing.
      Vec3 v(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
      if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
  }
};

}  // namespace

// Fills out with pointers into items_, so items_ must not change while they are in use. The cheap
// layer, detail and distance tests come before the frustum test.
void RenderSystem::Cull(const View& v, std::vector<const Item*>& out) const {
  out.clear();
  const Camera& cam = *v.camera;
  Frustum fr(v.viewProj);
  const RenderQuality& q = RenderQuality::Current();
  // A drawDistance of 0 sets no limit of its own, so the far plane stands in for it.
  const float quality = q.drawDistance > 0 ? q.drawDistance : cam.farClipPlane;
  for (const Item& it : items_) {
    if (!cam.DrawsLayer(it.layer)) continue;
    if (it.detail > q.detailLevel) continue;
    float limit = std::min(cam.CullDistanceFor(it.layer), quality);
    // A limit at or past the far plane is left to the frustum test.
    if (limit < cam.farClipPlane) {
      float d;
      if (cam.layerCullSpherical) {
        // Measures to the nearest point of the box, which is 0 when the camera is inside it. Large
        // objects are thus not dropped because of a distant centre.
        Vec3 closest = glm::clamp(v.position, it.bounds.min, it.bounds.max);
        d = glm::length(closest - v.position);
      } else {
        // The nearest point of the box along the view direction.
        Vec3 e = it.bounds.extents();
        // A centre 100 ahead with an extent of 10 along the view gives 90, so a limit of 95 keeps
        // the box.
        d = glm::dot(it.bounds.center() - v.position, v.forward) - glm::dot(e, glm::abs(v.forward));
      }
      if (d > limit) continue;
    }
    if (!fr.Intersects(it.bounds)) continue;
    out.push_back(&it);
  }
}

void RenderSystem::RenderFrame() {
  Engine* engine = Engine::Current();
  stats_ = {};
  stats_.frame = engine ? engine->frameCount() : 0;
  BeginFrame();

  auto& reg = detail::RenderRegistry::Get();
  items_.clear();
  // items_ is complete before any camera culls, because the visible lists point into it and later
  // growth could move the items.
  items_.reserve(reg.renderers.size());
  for (MeshRenderer* r : reg.renderers) {
    if (!r->mesh || !r->enabledAndActive()) continue;
    if (r->mesh->bounds().empty()) continue;
    const Transform& t = r->transform();
    const Mat4& m = t.localToWorldMatrix();
    MeshRenderer::WorldBounds& wb = r->worldBounds;
    const Aabb& local = r->mesh->bounds();
    uint64_t stamp = t.worldStamp();
    // World bounds are reused until the transform's stamp, the mesh or its local bounds change.
    // Comparing the local box catches a mesh that was edited in place and kept its pointer.
    if (wb.stamp != stamp || wb.mesh != r->mesh.get() || wb.local.min != local.min || wb.local.max != local.max) {
      wb = {stamp, r->mesh.get(), local, local.Transformed(m)};
    }
    int layer = r->sceneObject().layer;
    items_.push_back({r, m, wb.world, layer, r->detail, static_cast<int>(r->mesh->indices.size() / 3)});
  }
  PrepareItems(items_);

  std::vector<Camera*> cams;
  for (Camera* c : reg.cameras)
    if (c->enabledAndActive()) cams.push_back(c);
  // Lower depths draw first. The stable sort keeps cameras of equal depth in enable order.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<ParticleSystem*> systems;
  for (ParticleSystem* p : reg.particles)
    if (p->enabledAndActive() && p->particleCount() > 0) systems.push_back(p);

  std::vector<const Item*> visible;
  std::vector<ParticleSystem*> camParticles;
  for (Camera* c : cams) {
    View v;
    v.camera = c;
    v.view = c->worldToCameraMatrix();
    v.viewProj = c->viewProjectionMatrix();
    v.position = c->transform().position();
    v.forward = c->transform().forward();
    v.pixels = c->pixelRect();
    // A camera without pixels is skipped before its statistics are made, so StatsFor returns null
    // for it.
    if (v.pixels.width <= 0 || v.pixels.height <= 0) continue;
    Cull(v, visible);
    camParticles.clear();
    int particles = 0;
    // Particle systems are chosen by layer alone, with no distance or frustum test.
    for (ParticleSystem* p : systems)
      if (c->DrawsLayer(p->sceneObject().layer)) {
        camParticles.push_back(p);
        particles += static_cast<int>(p->particleCount());
      }
    CameraFrameStats cs;
    cs.camera = c;
    cs.objectName = c->sceneObject().name;
    cs.depth = c->depth;
    cs.renderers = static_cast<int>(visible.size());
    for (const Item* it : visible) cs.triangles += it->triangles;
    cs.particles = particles;
    cs.drawn.reserve(visible.size());
    for (const Item* it : visible) cs.drawn.push_back(it->renderer);
    stats_.cameras.push_back(std::move(cs));
    DrawCamera(v, visible, camParticles);
  }

  // Overlays may submit triangles, so they have to run before the submissions are counted and
  // drawn.
  RenderHooks::DrawOverlays(*this);
  stats_.submissions2D = submissions_.size();
  for (auto& s : submissions_) stats_.vertices2D += s.vertices.size();
  Draw2D(submissions_);
  // Cleared once drawn, or the same triangles would appear again in the next frame.
  submissions_.clear();
  EndFrame();
}

}  // namespace eng
