#include <cmath>
#include <algorithm>

#include "RenderFixture.h"
#include "core/Log.h"
#include "render/ScreenOverlays.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

class OverlayTest : public RenderFixture {
 protected:
  // A one-triangle submission tagged by its first vertex's x.
  static void Tag(Renderer2D& r, float tag) {
    Vertex2D v[3] = {{{tag, 0}, {0, 0}, Vec4(1)}, {{tag, 1}, {0, 0}, Vec4(1)}, {{tag + 1, 1}, {0, 0}, Vec4(1)}};
    r.SubmitTriangles(v, 3, {});
  }
  std::vector<float> Tags() const {
    std::vector<float> out;
    for (auto& s : renderer->lastSubmissions()) out.push_back(s.vertices[0].pos.x);
    return out;
  }
};

TEST_F(OverlayTest, DrawersRunByOrderThenByInsertionEveryFrame) {
  std::vector<int> calls;
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(1), Tag(r, 1); }, 5);
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(2), Tag(r, 2); }, -3);
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(3), Tag(r, 3); }, 5);
  int mid = RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(4), Tag(r, 4); }, 0);
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(Tags(), (std::vector<float>{2, 4, 1, 3}));
  calls.clear();
  RenderHooks::RemoveOverlayDrawer(mid);
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{2, 1, 3}));
}

TEST_F(OverlayTest, DrawersAddedOrRemovedWhileDrawingTakeEffectNextFrame) {
  std::vector<int> calls;
  int second = 0;
  bool added = false;
  RenderHooks::AddOverlayDrawer(
      [&](Renderer2D&) {
        calls.push_back(1);
        if (!added) {
          added = true;
          RenderHooks::AddOverlayDrawer([&](Renderer2D&) { calls.push_back(9); }, -50);
          RenderHooks::RemoveOverlayDrawer(second);
        }
      },
      0);
  second = RenderHooks::AddOverlayDrawer([&](Renderer2D&) { calls.push_back(2); }, 10);
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{1}));  // the removed one is skipped at once, the new one waits
  calls.clear();
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{9, 1}));
}

TEST_F(OverlayTest, BadSubmissionsAreRefusedWithAMessage) {
  Log::Capture log;
  Vertex2D v[4] = {};
  renderer->SubmitTriangles(v, 4, {});
  renderer->SubmitTriangles(v, 3, TextureHandle{77, 1, 1});
  std::vector<uint8_t> px(4 * 4, 255);
  TextureHandle t = renderer->CreateTexture(px.data(), 2, 2);
  renderer->SubmitTriangles(v, 3, t, ScissorRect{1, 2, 3, 4});
  Frames();
  ASSERT_EQ(renderer->lastSubmissions().size(), 1u);
  EXPECT_EQ(renderer->lastSubmissions()[0].texture, t);
  EXPECT_EQ(renderer->lastSubmissions()[0].clip.w, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a whole number of triangles"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "texture 77 does not exist"));
  // Submissions last one frame.
  Frames();
  EXPECT_TRUE(renderer->lastSubmissions().empty());
  renderer->DestroyTexture(t);
  EXPECT_EQ(renderer->textureCount(), 0u);
  EXPECT_FALSE(renderer->CreateTexture(nullptr, 2, 2));
}

float MaxAlpha(const std::vector<Submission2D>& subs) {
  float a = 0;
  for (auto& s : subs)
    for (auto& v : s.vertices) a = std::max(a, v.color.w);
  return a;
}

TEST_F(OverlayTest, BloodOverlayAlphaFollowsItsStrength) {
  ScreenOverlays* o = ScreenOverlays::Get();
  ASSERT_NE(o, nullptr);
  Frames();
  EXPECT_TRUE(renderer->lastSubmissions().empty());
  const struct {
    float set, expect;
  } cases[] = {{0.6f, 0.6f}, {1.f, 1.f}, {2.f, 1.f}, {-1.f, 0.f}, {0.1f, 0.1f}};
  for (auto c : cases) {
    SCOPED_TRACE(c.set);
    o->SetBloodStrength(c.set);
    EXPECT_FLOAT_EQ(o->bloodStrength(), c.expect);
    Frames();
    EXPECT_NEAR(MaxAlpha(renderer->lastSubmissions()), 0.9f * std::sqrt(c.expect), 1e-5f);
  }
}

TEST_F(OverlayTest, ScreenEffectsDrawUnderTheUI) {
  RenderHooks::AddOverlayDrawer([](Renderer2D& r) { Tag(r, 1234); }, RenderHooks::kUIOrder);
  ScreenOverlays::Get()->SetBloodStrength(0.5f);
  Frames();
  ASSERT_GE(renderer->lastSubmissions().size(), 2u);
  EXPECT_EQ(renderer->lastSubmissions().back().vertices[0].pos.x, 1234.f);
}

TEST_F(OverlayTest, ScopeViewShowsTheScopeAndFollowsItsAimIndicator) {
  ScreenOverlays* o = ScreenOverlays::Get();
  SceneObject* scope = engine.CreateObject("Scope");
  engine.CreateObject("reticle", &scope->transform());
  SceneObject* indicator = engine.CreateObject("RaycastPoint", &scope->transform());
  scope->SetActive(false);
  scope->AddComponent<ScopeView>();
  Frames();
  EXPECT_FALSE(o->scopeVisible());
  EXPECT_TRUE(renderer->lastSubmissions().empty());

  scope->SetActive(true);
  Frames();
  EXPECT_TRUE(o->scopeVisible());
  EXPECT_TRUE(o->aimIndicatorVisible());
  ASSERT_EQ(renderer->lastSubmissions().size(), 1u);
  size_t withIndicator = renderer->lastSubmissions()[0].vertices.size();

  // The second child is the aim indicator: hidden while the aim is on a target.
  indicator->SetActive(false);
  Frames();
  EXPECT_FALSE(o->aimIndicatorVisible());
  EXPECT_LT(renderer->lastSubmissions()[0].vertices.size(), withIndicator);

  indicator->SetActive(true);
  o->SetAimIndicator(Vec4(0, 1, 0, 1), AimIndicatorShape::Cross, 10.f);
  Frames();
  bool green = false;
  for (auto& v : renderer->lastSubmissions()[0].vertices) green |= v.color == Vec4(0, 1, 0, 1);
  EXPECT_TRUE(green);

  scope->SetActive(false);
  Frames();
  EXPECT_FALSE(o->scopeVisible());
  EXPECT_TRUE(renderer->lastSubmissions().empty());
}

TEST_F(OverlayTest, ScopeMaskCoversTheCornersAndLeavesTheMiddleOpen) {
  ScreenOverlays* o = ScreenOverlays::Get();
  o->SetScopeVisible(true);
  o->SetAimIndicatorVisible(false);
  Frames();
  ASSERT_EQ(renderer->lastSubmissions().size(), 1u);
  const auto& v = renderer->lastSubmissions()[0].vertices;
  // Point-in-triangle over the opaque black triangles.
  auto covered = [&](Vec2 p) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      if (v[i].color.w < 0.99f || v[i + 1].color.w < 0.99f || v[i + 2].color.w < 0.99f) continue;
      if (v[i].color.x > 0 || v[i].color.y > 0) continue;
      Vec2 a = v[i].pos, b = v[i + 1].pos, c = v[i + 2].pos;
      auto side = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
      float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
      bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) return true;
    }
    return false;
  };
  EXPECT_TRUE(covered({2, 2}));
  EXPECT_TRUE(covered({1278, 718}));
  EXPECT_TRUE(covered({100, 360}));
  EXPECT_FALSE(covered({640 + 150, 360 + 150}));  // inside the opening, off the lines
}

}  // namespace
