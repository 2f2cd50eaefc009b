#include "render/ScreenOverlays.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "render/RenderSystem.h"

namespace eng {

namespace {

struct Tris {
  std::vector<Vertex2D> v;
  void Tri(const Vec2& a, const Vec2& b, const Vec2& c, const Vec4& ca, const Vec4& cb, const Vec4& cc) {
    v.push_back({a, {0, 0}, ca});
    v.push_back({b, {0, 0}, cb});
    v.push_back({c, {0, 0}, cc});
  }
  void Quad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Vec4& ca, const Vec4& cb,
            const Vec4& cc, const Vec4& cd) {
    Tri(a, b, c, ca, cb, cc);
    Tri(a, c, d, ca, cc, cd);
  }
  void Rect(float x0, float y0, float x1, float y1, const Vec4& col) {
    Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, col, col, col, col);
  }
  // A ring between two radii, each edge with its own colour.
  void Ring(const Vec2& c, float r0, float r1, const Vec4& c0, const Vec4& c1, int segments) {
    for (int i = 0; i < segments; ++i) {
      float a0 = 2.f * kPi * i / segments, a1 = 2.f * kPi * (i + 1) / segments;
      Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
      Quad(c + d0 * r0, c + d1 * r0, c + d1 * r1, c + d0 * r1, c0, c0, c1, c1);
    }
  }
  void Submit(Renderer2D& r) const {
    if (!v.empty()) r.SubmitTriangles(v.data(), v.size(), TextureHandle{});
  }
};

}  // namespace

ScreenOverlays* ScreenOverlays::Get() {
  auto* r = RenderSystem::Current();
  return r ? &r->overlays() : nullptr;
}

void ScreenOverlays::SetAimIndicator(const Vec4& color, AimIndicatorShape shape, float sizePixels) {
  aimColor_ = color;
  aimShape_ = shape;
  aimSize_ = std::max(1.f, sizePixels);
}

void ScreenOverlays::SetBloodStrength(float s) { blood_ = std::isfinite(s) ? Clamp01(s) : 0.f; }

void ScreenOverlays::Draw(Renderer2D& r) const {
  // Blood first, so a scoped view still shows the opening tinted red.
  if (blood_ > 0) DrawBlood(r);
  if (scopeVisible_) DrawScope(r);
}

void ScreenOverlays::DrawScope(Renderer2D& r) const {
  Vec2 s = r.screenSize();
  if (s.x <= 0 || s.y <= 0) return;
  Vec2 c = s * 0.5f;
  float radius = std::max(4.f, style_.openingRadius * s.y);
  float far = std::sqrt(s.x * s.x + s.y * s.y);  // beyond every corner
  int seg = std::max(16, style_.segments);
  Tris t;
  Vec4 mask = style_.maskColor;
  Vec4 clear = mask;
  clear.w = 0.f;
  // Soft inner edge, then solid black out past the corners.
  float edge = radius * 0.06f;
  t.Ring(c, radius - edge, radius, clear, mask, seg);
  t.Ring(c, radius, far, mask, mask, seg);

  float lw = style_.lineWidth * 0.5f, pw = style_.postWidth * 0.5f;
  Vec4 lc = style_.lineColor;
  float gap = radius * 0.5f;
  // Thin lines through the middle, thick posts toward the rim.
  t.Rect(c.x - radius, c.y - lw, c.x + radius, c.y + lw, lc);
  t.Rect(c.x - lw, c.y - radius, c.x + lw, c.y + radius, lc);
  t.Rect(c.x - radius, c.y - pw, c.x - gap, c.y + pw, lc);
  t.Rect(c.x + gap, c.y - pw, c.x + radius, c.y + pw, lc);
  t.Rect(c.x - pw, c.y + gap, c.x + pw, c.y + radius, lc);  // y down: below the centre
  t.Rect(c.x - pw, c.y - radius, c.x + pw, c.y - gap, lc);
  // Range marks on the lower line.
  for (int i = 1; i <= 4; ++i) {
    float y = c.y + gap * i / 5.f;
    float half = radius * (0.05f - 0.008f * i);
    t.Rect(c.x - half, y - lw, c.x + half, y + lw, lc);
  }
  if (aimVisible_) {
    Vec4 ac = aimColor_;
    float a = aimSize_;
    switch (aimShape_) {
      case AimIndicatorShape::Dot:
        t.Ring(c, 0.f, a * 0.5f, ac, ac, 20);
        break;
      case AimIndicatorShape::Ring:
        t.Ring(c, a * 0.5f, a * 0.5f + std::max(1.5f, a * 0.15f), ac, ac, 28);
        break;
      case AimIndicatorShape::Cross: {
        float w = std::max(1.f, a * 0.12f);
        t.Rect(c.x - a, c.y - w, c.x + a, c.y + w, ac);
        t.Rect(c.x - w, c.y - a, c.x + w, c.y + a, ac);
        break;
      }
    }
  }
  t.Submit(r);
}

void ScreenOverlays::DrawBlood(Renderer2D& r) const {
  Vec2 s = r.screenSize();
  if (s.x <= 0 || s.y <= 0) return;
  Vec2 c = s * 0.5f;
  Tris t;
  // Opacity grows as the square root of the strength, so a hit reads at once and its fading stays
  // visible to the end.
  const float k = std::sqrt(blood_);
  Vec4 edge{0.55f, 0.f, 0.f, 0.9f * k};
  Vec4 mid{0.5f, 0.f, 0.f, 0.5f * k};
  Vec4 none{0.5f, 0.f, 0.f, 0.f};
  // An ellipse stretched to the screen: clear in the middle, darkening toward the edges.
  int seg = 48;
  float rx = s.x * 0.5f, ry = s.y * 0.5f;
  auto ring = [&](float k0, float k1, const Vec4& c0, const Vec4& c1) {
    for (int i = 0; i < seg; ++i) {
      float a0 = 2.f * kPi * i / seg, a1 = 2.f * kPi * (i + 1) / seg;
      Vec2 d0(std::cos(a0) * rx, std::sin(a0) * ry), d1(std::cos(a1) * rx, std::sin(a1) * ry);
      t.Quad(c + d0 * k0, c + d1 * k0, c + d1 * k1, c + d0 * k1, c0, c0, c1, c1);
    }
  };
  ring(0.45f, 0.9f, none, mid);
  ring(0.9f, 1.5f, mid, edge);  // 1.5 reaches past the corners
  // A tint over everything, so a hit reads even at the centre.
  t.Rect(0, 0, s.x, s.y, Vec4(0.6f, 0.f, 0.f, 0.2f * k));
  t.Submit(r);
}

// ---------------------------------------------------------------- ScopeView

SceneObject* ScopeView::Indicator() const {
  if (SceneObject* g = aimIndicator.get()) return g;
  Transform& t = transform();
  return t.childCount() > 1 ? &t.GetChild(1)->sceneObject() : nullptr;
}

void ScopeView::OnEnabled() {
  if (auto* o = ScreenOverlays::Get()) {
    o->SetScopeVisible(true);
    if (SceneObject* g = Indicator()) o->SetAimIndicatorVisible(g->selfActive());
  }
}

void ScopeView::OnDisabled() {
  if (auto* o = ScreenOverlays::Get()) o->SetScopeVisible(false);
}

void ScopeView::OnAfterFrame() {
  if (auto* o = ScreenOverlays::Get())
    if (SceneObject* g = Indicator()) o->SetAimIndicatorVisible(g->selfActive());
}

}  // namespace eng
