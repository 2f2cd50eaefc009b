#include "gameplay/ScopeView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/SceneObject.h"
#include "render/RenderSystem.h"

using eng::Vec2;
using eng::Vec4;

namespace {

constexpr float kOpeningRadius = 0.46f;  // fraction of the screen height
const Vec4 kMask{0.f, 0.f, 0.f, 1.f};
const Vec4 kLines{0.f, 0.f, 0.f, 0.9f};
constexpr float kLineWidth = 1.5f;  // pixels
constexpr float kPostWidth = 5.f;   // the thick outer part of each line
constexpr int kSegments = 96;  // a multiple of 8
const Vec4 kAimDot{1.f, 0.1f, 0.1f, 1.f};
constexpr float kAimDotSize = 6.f;  // pixels across

struct Tris {
  std::vector<eng::Vertex2D> v;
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
      float a0 = 2.f * eng::kPi * i / segments, a1 = 2.f * eng::kPi * (i + 1) / segments;
      Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
      Quad(c + d0 * r0, c + d1 * r0, c + d1 * r1, c + d0 * r1, c0, c0, c1, c1);
    }
  }
};

}  // namespace

int ScopeView::DrawOrder() { return eng::RenderHooks::kScreenEffectsOrder + 1; }

void ScopeView::Draw(eng::Renderer2D& r, bool withAimIndicator) {
  Vec2 s = r.screenSize();
  if (s.x <= 0 || s.y <= 0) return;
  Vec2 c = s * 0.5f;
  float radius = std::max(4.f, kOpeningRadius * s.y);
  Tris t;
  Vec4 clear = kMask;
  clear.w = 0.f;
  // Soft inner edge, then solid black out to a square just past the scene clip: beyond the clip
  // the renderer leaves the picture black, and blending black over the whole screen is most of
  // a scoped frame's cost on a software rasteriser.
  float edge = radius * 0.06f;
  t.Ring(c, radius - edge, radius, clear, kMask, kSegments);
  const float half = radius + 2.f;
  for (int i = 0; i < kSegments; ++i) {
    // kSegments is a multiple of 8, so each segment's outer edge lies on one side of the square.
    float a0 = 2.f * eng::kPi * i / kSegments, a1 = 2.f * eng::kPi * (i + 1) / kSegments;
    Vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    auto toSquare = [&](Vec2 d) { return c + d * (half / std::max(std::abs(d.x), std::abs(d.y))); };
    t.Quad(c + d0 * radius, c + d1 * radius, toSquare(d1), toSquare(d0), kMask, kMask, kMask, kMask);
  }

  float lw = kLineWidth * 0.5f, pw = kPostWidth * 0.5f;
  float gap = radius * 0.5f;
  // Thin lines through the middle, thick posts toward the rim.
  t.Rect(c.x - radius, c.y - lw, c.x + radius, c.y + lw, kLines);
  t.Rect(c.x - lw, c.y - radius, c.x + lw, c.y + radius, kLines);
  t.Rect(c.x - radius, c.y - pw, c.x - gap, c.y + pw, kLines);
  t.Rect(c.x + gap, c.y - pw, c.x + radius, c.y + pw, kLines);
  t.Rect(c.x - pw, c.y + gap, c.x + pw, c.y + radius, kLines);  // y down: below the centre
  t.Rect(c.x - pw, c.y - radius, c.x + pw, c.y - gap, kLines);
  // Range marks on the lower line.
  for (int i = 1; i <= 4; ++i) {
    float y = c.y + gap * i / 5.f;
    float half = radius * (0.05f - 0.008f * i);
    t.Rect(c.x - half, y - lw, c.x + half, y + lw, kLines);
  }
  if (withAimIndicator) t.Ring(c, 0.f, kAimDotSize * 0.5f, kAimDot, kAimDot, 20);
  r.SubmitTriangles(t.v.data(), t.v.size(), eng::TextureHandle{});
}

eng::SceneObject* ScopeView::Indicator() const {
  if (eng::SceneObject* g = aimIndicator.get()) return g;
  eng::Transform& t = transform();
  return t.childCount() > 1 ? &t.GetChild(1)->sceneObject() : nullptr;
}

// The 3D view is seen only through the opening: the renderer leaves out what the mask covers.
void ScopeView::ClipSceneTo(Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return;
  const float radius = std::max(4.f, kOpeningRadius * screen.y);
  const Vec2 c = screen * 0.5f;
  const int x0 = std::max(0, int(std::floor(c.x - radius))), y0 = std::max(0, int(std::floor(c.y - radius)));
  const int x1 = std::min(int(std::ceil(screen.x)), int(std::ceil(c.x + radius)));
  const int y1 = std::min(int(std::ceil(screen.y)), int(std::ceil(c.y + radius)));
  eng::RenderHooks::SetSceneClip({x0, y0, x1 - x0, y1 - y0});
}

void ScopeView::OnEnabled() {
  if (eng::SceneObject* g = Indicator()) aimVisible_ = g->selfActive();
  if (eng::RenderSystem* r = eng::RenderSystem::Current()) ClipSceneTo(r->screenSize());
  if (!drawer_)
    drawer_ = eng::RenderHooks::AddOverlayDrawer(
        [this](eng::Renderer2D& r) {
          Draw(r, aimVisible_);
          ClipSceneTo(r.screenSize());  // a resized screen: from the next frame
        },
        DrawOrder());
}

void ScopeView::OnDisabled() {
  eng::RenderHooks::RemoveOverlayDrawer(drawer_);
  drawer_ = 0;
  eng::RenderHooks::SetSceneClip({});
}

ScopeView::~ScopeView() {
  if (drawer_) {
    eng::RenderHooks::RemoveOverlayDrawer(drawer_);
    if (eng::Engine::Current()) eng::RenderHooks::SetSceneClip({});
  }
}

void ScopeView::OnAfterFrame() {
  if (eng::SceneObject* g = Indicator()) aimVisible_ = g->selfActive();
}
