/*
 * Checks how anchors, canvas scale, transforms and row layout turn into rectangles and positions.
 * The tests set layout values, run UpdateLayout, or a forced rebuild for a hidden page, and read
 * back screen rectangles or converted points. Screen coordinates start at the lower left with y
 * upwards, and the canvas scale is 1 at 1280 x 720. Some values are read without a new layout pass
 * on purpose, since they have to follow a change at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollView.h"

namespace uitest {
namespace {

// Compares with a small absolute tolerance, because scaled and rotated rectangles pick up float
// rounding.
void ExpectRect(const ui::Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

struct LayoutCase {
  const char* name;
  // sizeDelta is added to the size of the box between the anchors, and pos is the offset from the
  // anchor to the pivot. Both are in canvas units, before the scale.
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, pos;
  ui::Rect at720;   // screen rect at 1280x720
  ui::Rect at1080;  // and at 1920x1080 (scale 1.5)
};

class Layout : public UiTest {};

TEST_F(Layout, AnchorsPivotAndSizeAtTwoScreenSizes) {
  // In the upper right case the pivot lies 10 units inside the corner, at (1270, 710). Taking off
  // the size of 100 gives (1170, 610), and scale 1.5 turns that into (1755, 915). In the stretched
  // case the anchors span 1280, so a sizeDelta of -20 leaves 1260.
  const LayoutCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}, {590, 335, 100, 50}, {885, 502.5f, 150, 75}},
      {"lower left", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20, 200, 100}, {15, 30, 300, 150}},
      {"upper right", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}, {1170, 610, 100, 100}, {1755, 915, 150, 150}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0}, {10, 10, 1260, 700}, {15, 15, 1890, 1050}},
      {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 80}, {0, 0}, {0, 0, 1280, 80}, {0, 0, 1920, 120}},
      {"pivot offset", {.5f, .5f}, {.5f, .5f}, {0, 1}, {100, 100}, {0, 0}, {640, 260, 100, 100}, {960, 390, 150, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* go = CreateUIObject(c.name, &root()->transform());
    auto& rt = RectOf(*go);
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.SetAnchoredPosition(c.pos);
    ui->SetScreenSize({1280, 720});
    ui->UpdateLayout();
    ExpectRect(rt.screenRect(), c.at720.x, c.at720.y, c.at720.width, c.at720.height);
    ui->SetScreenSize({1920, 1080});
    ui->UpdateLayout();
    ExpectRect(rt.screenRect(), c.at1080.x, c.at1080.y, c.at1080.width, c.at1080.height);
    EXPECT_NEAR(rt.anchoredPosition().x, c.pos.x, 1e-3f) << "anchored position survives a resize";
  }
}

TEST_F(Layout, ScaleBlendsWidthAndHeightOnOtherAspectRatios) {
  // The blend is geometric: the width ratio to the power 1 - match, times the height ratio to the
  // power match. For 2560 x 1080 the ratios are 2 and 1.5, so match 0.5 gives sqrt(2 x 1.5) =
  // sqrt(3), about 1.73, and not the average 1.75.
  struct Case {
    Vec2 screen;
    float match, scale;
  } cases[] = {
      {{2560, 1080}, 0.f, 2.f},  {{2560, 1080}, 1.f, 1.5f}, {{2560, 1080}, 0.5f, std::sqrt(3.f)},
      {{1024, 768}, 0.5f, std::sqrt(0.8f * (768.f / 720.f))}, {{640, 360}, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    canvas->matchWidthOrHeight = c.match;
    ui->SetScreenSize(c.screen);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // The canvas size is in its own units, so a larger scale means a smaller canvas: 2560 / 2 =
    // 1280.
    EXPECT_NEAR(canvas->size().x * c.scale, c.screen.x, 1e-2f);
    ui->UpdateLayout();
    // The canvas covers the screen exactly, whatever the scale.
    ExpectRect(canvas->GetComponent<LayoutRect>()->screenRect(), 0, 0, c.screen.x, c.screen.y);
  }
}

TEST_F(Layout, ExpandKeepsTheReferenceSizeInsideEveryScreen) {
  // The smaller of the two ratios wins, so the other side gains room and nothing of the reference
  // size is lost. For 1024 x 768 they are 0.8 and about 1.07; 0.8 gives 1280 x 960.
  struct Case {
    Vec2 screen;
    float scale;
    Vec2 size;
  } cases[] = {
      {{1280, 720}, 1.f, {1280, 720}},    {{1920, 1080}, 1.5f, {1280, 720}}, {{1024, 768}, 0.8f, {1280, 960}},
      {{2520, 1080}, 1.5f, {1680, 720}}, {{720, 405}, 0.5625f, {1280, 720}},
  };
  canvas->expand = true;
  // Used for blending, 0 would take the width ratio, 2520 / 1280 = 1.97 on the fourth screen,
  // where 1.5 is expected.
  canvas->matchWidthOrHeight = 0.f;  // not read
  for (const auto& c : cases) {
    ui->SetScreenSize(c.screen);
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(canvas->size().x, c.size.x, 1e-2f);
    EXPECT_NEAR(canvas->size().y, c.size.y, 1e-2f);
  }
}

TEST_F(Layout, LocalPositionFollowsAnchoredPositionBothWays) {
  LayoutRect* page = Box("Page", root(), {0, 0}, {400, 300});
  LayoutRect* corner = Box("Corner", &page->sceneObject(), {10, 10}, {20, 20}, {0, 0});
  ui->UpdateLayout();
  // Anchored at the page's lower-left corner: the local position counts from the page's pivot.
  EXPECT_EQ(corner->transform().localPosition(), Vec3(-200 + 10, -150 + 10, 0));

  // Someone else (a tween) moves the object: layout takes that as the new anchored position.
  corner->transform().SetLocalPosition({-100, 0, 0});
  // Read before any layout pass: the page's corner is at (-200, -150) from its pivot, so local
  // (-100, 0) is (100, 150) from that corner.
  EXPECT_EQ(corner->anchoredPosition(), Vec2(100, 150));
  // This pass must keep the moved position and not put back the old anchored one of (10, 10).
  ui->UpdateLayout();
  EXPECT_EQ(corner->anchoredPosition(), Vec2(100, 150));

  // The parent grows: the anchored position holds and the local position follows the corner.
  page->sizeDelta = {600, 300};
  ui->UpdateLayout();
  EXPECT_EQ(corner->anchoredPosition(), Vec2(100, 150));
  // The half width grew from 200 to 300, so x drops by 100. The height is unchanged, and so is y.
  EXPECT_EQ(corner->transform().localPosition(), Vec3(-300 + 100, -150 + 150, 0));
}

TEST_F(Layout, TransformScaleAndRotationShapeTheScreenRect) {
  LayoutRect* box = Box("Box", root(), {100, 0}, {100, 50});
  box->transform().SetLocalScale({2, 2, 1});
  ui->UpdateLayout();
  // The box's pivot is at (640 + 100, 360), and scaling by 2 grows the box evenly around it.
  ExpectRect(box->screenRect(), 740 - 100, 360 - 50, 200, 100);
  box->transform().SetLocalScale({1, 1, 1});
  box->transform().SetLocalEulerAngles({0, 0, 90});
  // No layout pass runs after the rotation, so the rectangle has to come from the current
  // transform. It is the upright box around the turned one, with width and height swapped.
  ExpectRect(box->screenRect(), 740 - 25, 360 - 50, 50, 100);
  Vec2 local;
  ASSERT_TRUE(LayoutRectUtility::ScreenToLocalPoint(*box, {740, 360 + 40}, &local));
  EXPECT_NEAR(local.x, 40, 1e-3f);  // local +x now points up the screen
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(Layout, ScreenPointToLocalPointFailsForAFlatScale) {
  LayoutRect* box = Box("Banner", root());
  box->transform().SetLocalScale({0, 0, 1});
  ui->UpdateLayout();
  Vec2 local;
  // A scale of 0 squeezes the box into a point and cannot be inverted, so the conversion reports
  // failure. The point pressed is the box's own centre, yet it does not count as contained either.
  EXPECT_FALSE(LayoutRectUtility::ScreenToLocalPoint(*box, {640, 360}, &local));
  EXPECT_FALSE(LayoutRectUtility::ContainsScreenPoint(*box, {640, 360}));
}

TEST_F(Layout, RowLayoutPlacesActiveChildrenAndFitsItsWidth) {
  LayoutRect* row = Box("Row", root(), {0, 0}, {10, 60});
  // With the pivot on the left edge, the row widens to the right when it is fitted to its content.
  row->pivot = {0, 0.5f};
  auto* group = row->sceneObject().AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->padding.left = 5;
  group->padding.right = 3;
  group->fitContentWidth = true;
  const float widths[] = {100, 50, 80};
  std::vector<LayoutRect*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(Box("Item" + std::to_string(i), &row->sceneObject(), {0, 0}, {widths[i], 40}));
  // An inactive child must add neither its 500 units nor another gap to the row.
  Box("Hidden", &row->sceneObject(), {0, 0}, {500, 40})->sceneObject().SetActive(false);
  ui->UpdateLayout();
  EXPECT_FLOAT_EQ(row->rect().width, 5 + 100 + 10 + 50 + 10 + 80 + 3);
  // Each left edge is the one before plus that item's width and the spacing: 5, then 5 + 100 + 10
  // = 115, then 115 + 50 + 10 = 175.
  const float lefts[] = {5, 115, 175};
  for (int i = 0; i < 3; ++i) {
    ui::Rect r = kids[i]->screenRect();
    EXPECT_NEAR(r.x - row->screenRect().x, lefts[i], 1e-3f) << i;
    EXPECT_NEAR(r.center().y, 360, 1e-3f) << "middle alignment";
  }
}

// A level row: the page is still hidden when the game scrolls to a button, so the forced rebuild
// must lay out inactive objects too, and the world-to-local conversion must agree with it.
TEST_F(Layout, ForcedRebuildOnAHiddenPageSupportsScrollingToAButton) {
  LayoutRect* page = Box("LevelSelection", root(), {0, 0}, {1280, 720});
  page->sceneObject().SetActive(false);
  LayoutRect* view = Box("Scroll", &page->sceneObject(), {0, 0}, {800, 200});
  auto* scroll = view->sceneObject().AddComponent<ScrollView>();
  LayoutRect* content = Box("Content", &view->sceneObject(), {0, 0}, {0, 200});
  // The pivot on the left edge makes the content's position the start of the row, from which the
  // level offsets below are measured.
  content->pivot = {0, 0.5f};
  scroll->content = content;
  auto* row = content->sceneObject().AddComponent<HorizontalLayoutGroup>();
  row->spacing = 20;
  row->fitContentWidth = true;
  std::vector<LayoutRect*> levels;
  for (int i = 0; i < 20; ++i) levels.push_back(Box("Level" + std::to_string(i + 1), &content->sceneObject(), {0, 0}, {150, 150}));

  // The content has width 0 and its buttons are unplaced until this runs, so the positions read
  // below depend on it.
  LayoutRebuilder::RebuildLayoutNow(content);
  EXPECT_FLOAT_EQ(content->rect().width, 20 * 150 + 19 * 20);
  const int target = 7;  // level 8
  Vec2 a = LayoutRectUtility::WorldToLocal(*view, content->transform().position());
  Vec2 b = LayoutRectUtility::WorldToLocal(*view, levels[target]->transform().position());
  // Levels are 150 + 20 = 170 apart and their position is their centre, 75 in, so level 8 lies 7 x
  // 170 + 75 = 1265 from the start of the row.
  EXPECT_NEAR(b.x - a.x, target * 170 + 75, 1e-2f);
  // Moving the content by -1265 would put the level on the view's pivot; adding 220 leaves it 220
  // to the right, at -1045. The height is kept as it was.
  content->SetAnchoredPosition({(a - b).x + 220, content->anchoredPosition().y});
  // Read without another rebuild: the new anchored position has to reach the child's world
  // position at once, even on a hidden page.
  Vec2 after = LayoutRectUtility::WorldToLocal(*view, levels[target]->transform().position());
  EXPECT_NEAR(after.x, 220, 1e-2f);
}

}  // namespace
}  // namespace uitest
