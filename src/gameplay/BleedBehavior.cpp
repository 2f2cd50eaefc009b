#include "gameplay/BleedBehavior.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Engine.h"
#include "render/RenderSystem.h"
#include "state/GameStatics.h"

float BleedBehavior::BloodAmount = GameStatic(&BloodAmount, "BleedBehavior::BloodAmount", 0.f);

using eng::Vec2;
using eng::Vec4;

float BleedBehavior::Faded(float amount, float dt) {
  if (amount <= 0.f) return 0.f;
  amount -= kLinearFadePerSecond * dt;
  amount *= std::pow(kHalvingPerSecond, dt);
  return std::max(amount, 0.f);
}

void BleedBehavior::Draw(eng::Renderer2D& r, float strength) {
  strength = std::isfinite(strength) ? eng::Clamp01(strength) : 0.f;
  Vec2 s = r.screenSize();
  if (strength <= 0.f || s.x <= 0 || s.y <= 0) return;
  Vec2 c = s * 0.5f;
  std::vector<eng::Vertex2D> v;
  // Corners a, b take c0 and c, d take c1, as the rings blend from one edge to the other.
  auto quad = [&](const Vec2& a, const Vec2& b, const Vec2& cc, const Vec2& d, const Vec4& c0, const Vec4& c1) {
    v.push_back({a, {0, 0}, c0});
    v.push_back({b, {0, 0}, c0});
    v.push_back({cc, {0, 0}, c1});
    v.push_back({a, {0, 0}, c0});
    v.push_back({cc, {0, 0}, c1});
    v.push_back({d, {0, 0}, c1});
  };
  // Opacity grows as the square root of the strength, so a hit reads at once and its fading stays
  // visible to the end.
  const float k = std::sqrt(strength);
  Vec4 edge{0.55f, 0.f, 0.f, 0.9f * k};
  Vec4 mid{0.5f, 0.f, 0.f, 0.5f * k};
  Vec4 none{0.5f, 0.f, 0.f, 0.f};
  // An ellipse stretched to the screen: clear in the middle, darkening toward the edges.
  const int seg = 48;
  float rx = s.x * 0.5f, ry = s.y * 0.5f;
  auto ring = [&](float k0, float k1, const Vec4& c0, const Vec4& c1) {
    for (int i = 0; i < seg; ++i) {
      float a0 = 2.f * eng::kPi * i / seg, a1 = 2.f * eng::kPi * (i + 1) / seg;
      Vec2 d0(std::cos(a0) * rx, std::sin(a0) * ry), d1(std::cos(a1) * rx, std::sin(a1) * ry);
      quad(c + d0 * k0, c + d1 * k0, c + d1 * k1, c + d0 * k1, c0, c1);
    }
  };
  ring(0.45f, 0.9f, none, mid);
  ring(0.9f, 1.5f, mid, edge);  // 1.5 reaches past the corners
  // A tint over everything, so a hit reads even at the centre.
  Vec4 tint(0.6f, 0.f, 0.f, 0.2f * k);
  quad({0, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}, tint, tint);
  r.SubmitTriangles(v.data(), v.size(), eng::TextureHandle{});
}

void BleedBehavior::OnEnabled() {
  if (!drawer_)
    drawer_ = eng::RenderHooks::AddOverlayDrawer([this](eng::Renderer2D& r) { Draw(r, strength_); },
                                                 eng::RenderHooks::kScreenEffectsOrder);
}

void BleedBehavior::OnFrame() {
  BloodAmount = Faded(std::min(BloodAmount, 1.f), eng::GameTime::frameTime());
  strength_ = BloodAmount;
}

void BleedBehavior::OnDisabled() {
  strength_ = 0.f;
  eng::RenderHooks::RemoveOverlayDrawer(drawer_);
  drawer_ = 0;
}

BleedBehavior::~BleedBehavior() {
  if (drawer_) eng::RenderHooks::RemoveOverlayDrawer(drawer_);
}
