// The scope's picture: shown while the scope object is active, its aim dot following the
// indicator object, the mask covering the screen round the opening.
#include <gtest/gtest.h>

#include "core/Engine.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/GameplayCommands.h"
#include "gameplay/ScopeView.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;

namespace {

class ScopeViewTest : public ::testing::Test {
 protected:
  ScopeViewTest() {
    eng::RenderHooks::Clear();
    renderer = engine.AddService<eng::NullRenderer>(1280, 720);
  }
  ~ScopeViewTest() override {
    eng::RenderHooks::Clear();
    BleedBehavior::BloodAmount = 0.f;
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  const std::vector<eng::Submission2D>& drawn() const { return renderer->lastSubmissions(); }
  bool HasColour(const eng::Submission2D& s, const Vec4& c) const {
    for (auto& v : s.vertices)
      if (v.color == c) return true;
    return false;
  }

  eng::Engine engine;
  eng::NullRenderer* renderer = nullptr;
};

const Vec4 kAimDot{1.f, 0.1f, 0.1f, 1.f};

TEST_F(ScopeViewTest, ShowsWhileActiveAndItsDotFollowsTheSecondChild) {
  SceneObject* scope = engine.CreateObject("Scope");
  engine.CreateObject("Reticle", &scope->transform());
  SceneObject* indicator = engine.CreateObject("AimIndicator", &scope->transform());
  scope->SetActive(false);
  auto* view = scope->AddComponent<ScopeView>();
  Frames();
  EXPECT_FALSE(view->showing());
  EXPECT_TRUE(drawn().empty());

  EXPECT_EQ(eng::RenderHooks::sceneClip().w, 0) << "the whole view is seen";

  scope->SetActive(true);
  Frames();
  EXPECT_TRUE(view->showing());
  ASSERT_EQ(drawn().size(), 1u);
  // Only the opening's square of the 3D view is drawn: 0.46 of 720 round the middle.
  const eng::ScissorRect clip = eng::RenderHooks::sceneClip();
  EXPECT_EQ(clip.x, 308);
  EXPECT_EQ(clip.y, 28);
  EXPECT_EQ(clip.w, 664);
  EXPECT_EQ(clip.h, 664);
  EXPECT_TRUE(HasColour(drawn()[0], kAimDot));

  // The indicator is hidden while the aim is on a target.
  indicator->SetActive(false);
  Frames();
  EXPECT_FALSE(view->aimIndicatorShowing());
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_FALSE(HasColour(drawn()[0], kAimDot));

  scope->SetActive(false);
  Frames();
  EXPECT_FALSE(view->showing());
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(eng::RenderHooks::sceneClip().w, 0) << "the whole view again";
  engine.Destroy(scope);
  Frames(2);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(ScopeViewTest, MaskCoversTheCornersAndLeavesTheMiddleOpen) {
  eng::RenderHooks::AddOverlayDrawer([](eng::Renderer2D& r) { ScopeView::Draw(r, false); });
  Frames();
  ASSERT_EQ(drawn().size(), 1u);
  const auto& v = drawn()[0].vertices;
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
  // Beyond the scene clip the renderer leaves the picture black; within it, all but the opening
  // is masked, to the clip's corners.
  const eng::ScissorRect clip{308, 28, 664, 664};  // the scope's clip at this size (above)
  const float x0 = float(clip.x), y0 = float(clip.y), x1 = float(clip.x + clip.w), y1 = float(clip.y + clip.h);
  for (Vec2 p : {Vec2{x0 + 0.5f, y0 + 0.5f}, Vec2{x1 - 0.5f, y0 + 0.5f}, Vec2{x0 + 0.5f, y1 - 0.5f},
                 Vec2{x1 - 0.5f, y1 - 0.5f}, Vec2{x0 + 0.5f, 360.f}, Vec2{640.f, y1 - 0.5f}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_TRUE(covered(p));
  }
  EXPECT_FALSE(covered({640 + 150, 360 + 150}));  // inside the opening, off the lines
}

TEST_F(ScopeViewTest, TheBloodIsDrawnBeforeTheScopeAndBothUnderTheUI) {
  eng::RenderHooks::AddOverlayDrawer(
      [](eng::Renderer2D& r) {
        eng::Vertex2D v[3] = {{{1234, 0}, {0, 0}, Vec4(1)}, {{1234, 1}, {0, 0}, Vec4(1)}, {{1235, 1}, {0, 0}, Vec4(1)}};
        r.SubmitTriangles(v, 3, {});
      },
      eng::RenderHooks::kUIOrder);
  // Added in the other order on purpose: the layers' orders decide.
  engine.CreateObject("Scope")->AddComponent<ScopeView>();
  engine.CreateObject("BloodOverlay")->AddComponent<BleedBehavior>();
  BleedBehavior::BloodAmount = 0.6f;
  Frames();
  ASSERT_EQ(drawn().size(), 3u);
  EXPECT_GT(drawn()[0].vertices[0].color.x, 0.4f) << "the red vignette first";
  EXPECT_EQ(drawn()[1].vertices[0].color, Vec4(0, 0, 0, 0)) << "then the scope's mask, from its soft edge";
  EXPECT_EQ(drawn()[2].vertices[0].pos.x, 1234.f);

  RegisterGameplayCommands();
  nlohmann::json j = eng::StateDump::Build()["screenEffects"];
  EXPECT_EQ(j["scope"], true);
  EXPECT_EQ(j["aimIndicator"], true) << "no indicator object: the dot shows";
  EXPECT_NEAR(j["blood"].get<float>(), 0.6f, 0.01f);
}

}  // namespace
