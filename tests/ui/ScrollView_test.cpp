/*
 * Drives a ScrollView with synthetic pointer events and fixed frames, then checks where its
 * content ends up. The fixture builds the view and its content, and the tests read the content's
 * anchored x: 0 shows the left end, and 600 - 1800 = -1200 shows the right end. Fling hands a drag
 * over to inertia, so the tests that use it look at the frames after the release.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/ScrollView.h"

namespace uitest {
namespace {

// A 600 px wide view over 1800 px of content whose left edge starts at the view's left edge.
class Scroll : public UiTest {
 protected:
  ScrollView* scroll = nullptr;
  LayoutRect* content = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    LayoutRect* view = Box("LevelScroll", root(), {0, 0}, {600, 200});
    view->sceneObject().AddComponent<Image>();
    scroll = view->sceneObject().AddComponent<ScrollView>();
    // Anchor and pivot both sit at the left middle, so the anchored x is the distance between the
    // two left edges.
    content = Box("Content", &view->sceneObject(), {0, 0}, {1800, 200}, {0, 0.5f});
    content->pivot = {0, 0.5f};
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    Frames(1);
  }
  float X() const { return content->anchoredPosition().x; }
  // Drags by `dx` pixels a frame for `frames` frames, then lets go.
  void Fling(float dx, int frames) {
    Vec2 p = At({0, 0});
    ui->PointerDown(0, p);
    for (int i = 0; i < frames; ++i) {
      p.x += dx;
      ui->PointerMove(0, p);
      // A frame per move gives the drag a speed: 20 px in 1/60 s is 1200 px a second.
      Frames(1);
    }
    ui->PointerUp(0, p);
  }
};

TEST_F(Scroll, DraggingMovesTheContentWithThePointer) {
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({-20, 0}));  // the drag begins here
  ui->PointerMove(0, At({-220, 0}));
  // The move that begins the drag does not shift the content, so only -220 - (-20) = -200 counts.
  EXPECT_FLOAT_EQ(X(), -200);
  EXPECT_TRUE(scroll->dragging());
  ui->PointerUp(0, At({-220, 0}));
  EXPECT_FALSE(scroll->dragging());
  EXPECT_FLOAT_EQ(X(), -200);
}

TEST_F(Scroll, InertiaCarriesTheContentOnAndSlowsItDown) {
  Fling(-20, 10);
  float released = X();
  ASSERT_LT(scroll->velocity().x, -500) << "about 20 px a frame at 60 frames a second";
  float lastStep = 1e9f, last = released;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    float step = last - X();
    EXPECT_GT(step, 0) << "keeps moving left, frame " << i;
    EXPECT_LT(step, lastStep) << "and slows down, frame " << i;
    lastStep = step;
    last = X();
  }
  Frames(600);
  // Ten seconds on, the velocity must be exactly zero, or the content would still creep in the
  // next five frames.
  EXPECT_EQ(scroll->velocity(), Vec2(0.f));
  float rest = X();
  Frames(5);
  EXPECT_EQ(X(), rest);
  EXPECT_GE(X(), -1200.5f) << "stays within the content";
}

TEST_F(Scroll, InertiaRunsWhileTheGameClockIsStopped) {
  // Set before the fling, so both the measured speed and the glide have to come from unscaled
  // time.
  engine.SetClockScale(0);
  Fling(-20, 10);
  float released = X();
  Frames(10);
  EXPECT_LT(X(), released);
}

TEST_F(Scroll, ElasticContentSpringsBackFromAnEdge) {
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({20, 0}));
  ui->PointerMove(0, At({220, 0}));  // pulls 200 px past the left edge
  EXPECT_GT(X(), 0);
  EXPECT_LT(X(), 200) << "resists being pulled past the edge";
  ui->PointerUp(0, At({220, 0}));
  Frames(60);
  EXPECT_NEAR(X(), 0, 0.5f);
}

TEST_F(Scroll, ClampedContentStopsAtItsEdges) {
  scroll->movementType = ScrollView::MovementType::Clamped;
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({20, 0}));
  ui->PointerMove(0, At({220, 0}));
  EXPECT_FLOAT_EQ(X(), 0);
  // The pointer is now 2020 px left of where the drag began, but only 1200 px are hidden.
  ui->PointerMove(0, At({-2000, 0}));
  EXPECT_FLOAT_EQ(X(), -1200);
  ui->PointerUp(0, At({-2000, 0}));
}

TEST_F(Scroll, NormalizedPositionSpansTheHiddenContent) {
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
  scroll->SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(X(), -1200, 1e-2f);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(X(), -600, 1e-2f);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
  std::vector<Vec2> seen;
  scroll->onValueChanged.AddListener([&](Vec2 v) { seen.push_back(v); });
  scroll->SetHorizontalNormalizedPosition(0.25f);
  // The listener was added after the earlier calls, so the one entry comes from setting 0.25.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].x, 0.25f, 1e-4f);
}

TEST_F(Scroll, VerticalMovementIsIgnoredForAHorizontalView) {
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({-30, 40}));
  ui->PointerMove(0, At({-130, 90}));
  ui->PointerUp(0, At({-130, 90}));
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
  // Measured from the move that began the drag: -130 - (-30) = -100, while the 50 px rise is
  // dropped.
  EXPECT_FLOAT_EQ(X(), -100);
}

}  // namespace
}  // namespace uitest
