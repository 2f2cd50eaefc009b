#include "gameplay/ShotFeedback.h"

#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "gameplay/AIHandler.h"
#include "render/Camera.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "scenes/models/ParticleEffects.h"
#include "state/GameStatics.h"

ShotFeedback* ShotFeedback::Instance = GameStatic(&Instance, "ShotFeedback::Instance", nullptr);

namespace {

struct Tris {
  std::vector<eng::Vertex2D> v;
  void Quad(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d, const eng::Vec4& ca, const eng::Vec4& cb) {
    for (auto [p, col] : {std::pair{a, ca}, {b, ca}, {c, cb}, {a, ca}, {c, cb}, {d, cb}}) v.push_back({p, {0, 0}, col});
  }
  // A bar from `from` to `to`, `width` across.
  void Bar(eng::Vec2 from, eng::Vec2 to, float width, const eng::Vec4& col) {
    eng::Vec2 along = to - from;
    float len = glm::length(along);
    if (len <= 0) return;
    eng::Vec2 side = eng::Vec2(-along.y, along.x) / len * (width * 0.5f);
    Quad(from - side, from + side, to + side, to - side, col, col);
  }
};

}  // namespace

void ShotFeedback::OnCreated() {
  if (!Instance) Instance = this;
}

void ShotFeedback::OnEnabled() {
  if (!Instance) Instance = this;
  drawer_ = eng::RenderHooks::AddOverlayDrawer([this](eng::Renderer2D& r) { Draw(r); },
                                               eng::RenderHooks::kScreenEffectsOrder + 10);
}

void ShotFeedback::OnDisabled() {
  eng::RenderHooks::RemoveOverlayDrawer(drawer_);
  drawer_ = 0;
  if (Instance == this) Instance = nullptr;
}

void ShotFeedback::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void ShotFeedback::ShowHit(eng::SceneObject& hit) {
  markerLeft_ = kMarkerSeconds;
  AIHandler* person = hit.GetComponentInParent<AIHandler>();
  markerKill_ = person && person->isDead;
}

void ShotFeedback::ShowMiss(const eng::Vec3& point, const eng::Vec3& normal) {
  eng::Camera* cam = eng::Camera::main();
  float distance = cam ? eng::Distance(cam->transform().position(), point) : 50.f;
  float fov = cam ? cam->fieldOfView : 60.f;
  float viewHeight = 2.f * distance * std::tan(fov * 0.5f * eng::kDeg2Rad);
  float size = std::clamp(viewHeight * kPuffShareOfView, 0.15f, 6.f);
  eng::Engine& engine = eng::Engine::Get();
  // Set up before it is enabled, which plays it.
  eng::Engine::Batch batch(engine);
  eng::SceneObject* puff = engine.CreateObject("MissPuff");
  eng::Vec3 n = eng::Normalized(normal);
  if (!(glm::length(n) > 0.5f)) n = eng::vec3::up;
  // Off the surface, so the surface does not hide half of it.
  puff->transform().SetPosition(point + n * (size * 0.3f));
  puff->transform().SetRotation(eng::LookRotation(n));
  auto* ps = puff->AddComponent<eng::ParticleSystem>();
  // The impact's dust, grown to the view: its sizes and speeds scale together.
  eng::ParticleSettings dust = models::Effects().impactDust;
  const float grow = dust.sizeMax > 0 ? size / dust.sizeMax : 1.f;
  dust.sizeMin *= grow;
  dust.sizeMax = size;
  dust.speedMin *= grow;
  dust.speedMax *= grow;
  dust.shapeRadius = size * 0.2f;
  dust.burstCount = std::max(dust.burstCount, 10);
  dust.gravityScale = 0.f;
  // Darker than any street or wall, so it shows on the pale ones too.
  dust.birthColor = {0.25f, 0.22f, 0.19f, 1.f};
  dust.endColor = {0.45f, 0.42f, 0.38f, 0.f};
  dust.playWhenCreated = true;
  dust.destroyWhenDone = true;
  ps->ApplySettings(dust);
}

void ShotFeedback::ShowShotFrom(const eng::Vec3& origin) {
  // One arc per shooter: a new shot from the same place starts it again.
  for (auto& s : shotsFrom_)
    if (eng::Distance(s.origin, origin) < 2.f) {
      s = {origin, 0.f};
      return;
    }
  shotsFrom_.push_back({origin, 0.f});
}

float ShotFeedback::BearingOf(const eng::Vec3& origin) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return 0.f;
  const eng::Transform& t = cam->transform();
  eng::Vec3 to = origin - t.position();
  float ahead = glm::dot(to, t.forward()), right = glm::dot(to, t.right());
  if (std::abs(ahead) < 1e-6f && std::abs(right) < 1e-6f) return 0.f;
  return std::atan2(right, ahead) * eng::kRad2Deg;
}

void ShotFeedback::OnFrame() {
  const float dt = eng::Engine::Get().realFrameTime();
  markerLeft_ = std::max(0.f, markerLeft_ - dt);
  for (auto& s : shotsFrom_) s.age += dt;
  shotsFrom_.erase(std::remove_if(shotsFrom_.begin(), shotsFrom_.end(),
                                  [](const ShotFrom& s) { return s.age >= kShotFromSeconds; }),
                   shotsFrom_.end());
}

void ShotFeedback::Draw(eng::Renderer2D& r) const {
  if (markerLeft_ <= 0 && shotsFrom_.empty()) return;
  const eng::Vec2 screen = r.screenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  const eng::Vec2 c = screen * 0.5f;
  const float u = screen.y / 720.f;  // the layout's reference height
  Tris t;
  if (markerLeft_ > 0) {
    // Four short strokes round the crosshair, leaving the aim point itself clear.
    float a = std::min(1.f, markerLeft_ / (kMarkerSeconds * 0.5f));
    eng::Vec4 col = markerKill_ ? eng::Vec4(1.f, 0.2f, 0.15f, a) : eng::Vec4(1.f, 1.f, 1.f, a);
    eng::Vec4 shade(0.f, 0.f, 0.f, 0.6f * a);
    for (float sx : {-1.f, 1.f})
      for (float sy : {-1.f, 1.f}) {
        eng::Vec2 d = glm::normalize(eng::Vec2(sx, sy));
        t.Bar(c + d * (9.f * u), c + d * (22.f * u), 5.f * u, shade);
        t.Bar(c + d * (10.f * u), c + d * (21.f * u), 2.5f * u, col);
      }
  }
  for (const ShotFrom& s : shotsFrom_) {
    // An arc of 50 degrees on a ring round the crosshair, centred on the shooter's bearing
    // (0 at the top, clockwise): strong at first, then fading.
    float a = 1.f - s.age / kShotFromSeconds;
    a = std::clamp(a * 1.6f, 0.f, 1.f);
    eng::Vec4 inner(0.8f, 0.f, 0.f, 0.f), outer(0.95f, 0.05f, 0.05f, 0.9f * a);
    float bearing = BearingOf(s.origin) * eng::kDeg2Rad;
    float r0 = 150.f * u, r1 = 178.f * u;
    const int seg = 12;
    for (int i = 0; i < seg; ++i) {
      float b0 = bearing + (float(i) / seg - 0.5f) * 50.f * eng::kDeg2Rad;
      float b1 = bearing + (float(i + 1) / seg - 0.5f) * 50.f * eng::kDeg2Rad;
      // Screen y grows downward: up is -y.
      eng::Vec2 d0(std::sin(b0), -std::cos(b0)), d1(std::sin(b1), -std::cos(b1));
      // The ends thin out.
      float w0 = std::sin(float(i) / seg * eng::kPi), w1 = std::sin(float(i + 1) / seg * eng::kPi);
      eng::Vec4 o0 = outer, o1 = outer;
      o0.w *= 0.35f + 0.65f * w0;
      o1.w *= 0.35f + 0.65f * w1;
      t.v.push_back({c + d0 * r0, {0, 0}, inner});
      t.v.push_back({c + d1 * r0, {0, 0}, inner});
      t.v.push_back({c + d1 * r1, {0, 0}, o1});
      t.v.push_back({c + d0 * r0, {0, 0}, inner});
      t.v.push_back({c + d1 * r1, {0, 0}, o1});
      t.v.push_back({c + d0 * r1, {0, 0}, o0});
    }
  }
  if (!t.v.empty()) r.SubmitTriangles(t.v.data(), t.v.size(), eng::TextureHandle{});
}
