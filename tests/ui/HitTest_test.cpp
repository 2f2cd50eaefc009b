/*
 * Checks which object a press on the screen reaches when UI objects overlap, are hidden, scaled or
 * clipped. SetUp puts a 200 x 100 button at the centre, and the tests lay buttons, canvases,
 * covers, labels or a mask around it, press a point with Tap and compare click counters. The
 * counters are not reset within a test, so a later expectation includes the presses before it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/ClipMask.h"
#include "ui/Text.h"

namespace uitest {
namespace {

class HitTest : public UiTest {
 protected:
  // A button at the centre of the screen, and the object a press there ends up on.
  int clicks = 0;
  Button* target = nullptr;
  void SetUp() override {
    UiTest::SetUp();
    target = ButtonAt("Target", root(), {0, 0}, {200, 100}, &clicks);
  }
  // Lays out first, because the ray is cast directly and not through Tap. The front hit is taken
  // as the topmost one; with no hit the result is null.
  SceneObject* TopAtCentre() {
    ui->UpdateLayout();
    auto hits = ui->CastRayAll(At({0, 0}));
    return hits.empty() ? nullptr : hits.front().sceneObject;
  }
};

TEST_F(HitTest, LaterSiblingIsOnTopAndTakesThePress) {
  int coverClicks = 0;
  // The cover spans x from -50 to 150 and the target from -100 to 100. They share the centre,
  // while x = -90 lies on the target alone.
  ButtonAt("Cover", root(), {50, 0}, {200, 100}, &coverClicks);
  Tap(At({0, 0}));
  EXPECT_EQ(coverClicks, 1);
  EXPECT_EQ(clicks, 0);
  Tap(At({-90, 0}));  // outside the cover
  EXPECT_EQ(clicks, 1);
  // Sibling order decides between the two, so moving the target last puts it above the cover
  // without touching its position.
  target->transform().SetAsLastSibling();
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 2);
}

TEST_F(HitTest, HigherSortOrderCanvasIsOnTopWhateverItsAge) {
  Canvas* low = MakeCanvas("Low", -5);
  int lowClicks = 0;
  ButtonAt("Under", &low->sceneObject(), {0, 0}, {200, 100}, &lowClicks);
  Canvas* high = MakeCanvas("High", 5);
  int highClicks = 0;
  ButtonAt("Over", &high->sceneObject(), {0, 0}, {200, 100}, &highClicks);
  Tap(At({0, 0}));
  EXPECT_EQ(highClicks, 1);
  // The orders are now -10, -5 and 0, so the fixture's own canvas comes out on top. The change has
  // to take effect on a canvas that already exists.
  high->sortOrder = -10;
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1) << "the first canvas (order 0) is now on top";
  high->SetEnabled(false);
  canvas->SetEnabled(false);
  Tap(At({0, 0}));
  EXPECT_EQ(lowClicks, 1) << "disabled canvases take no input";
}

// Each case lays something over the target; the press reaches the target only where expected.
TEST_F(HitTest, CoversThatBlockAndCoversThatLetThrough) {
  struct Case {
    const char* name;
    // Receives the cover, whose parent is the holder made for that case, so a case can also change
    // the parent.
    void (*setup)(SceneObject& cover);
    bool reachesTarget;
  } cases[] = {
      {"opaque image", [](SceneObject&) {}, false},
      {"inactive cover", [](SceneObject& c) { c.SetActive(false); }, true},
      {"cover under a hidden parent", [](SceneObject& c) { c.transform().parent()->sceneObject().SetActive(false); }, true},
      {"disabled image", [](SceneObject& c) { c.GetComponent<Image>()->SetEnabled(false); }, true},
      {"raycast target off", [](SceneObject& c) { c.GetComponent<Image>()->raycastTarget = false; }, true},
      {"transparent group that blocks",
       [](SceneObject& c) {
         // Alpha 0 hides the group but leaves blocksRaycasts at its default, so the cover still
         // stops the press.
         auto* g = c.AddComponent<CanvasGroup>();
         g->alpha = 0;
       },
       false},
      {"group that does not block",
       [](SceneObject& c) { c.transform().parent()->sceneObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       true},
      {"disabled non-blocking group",
       [](SceneObject& c) {
         // A disabled group has no say: its blocksRaycasts = false is ignored and the image goes
         // on blocking.
         auto* g = c.AddComponent<CanvasGroup>();
         g->blocksRaycasts = false;
         g->SetEnabled(false);
       },
       false},
      {"colour alpha 0 still blocks", [](SceneObject& c) { c.GetComponent<Image>()->color.w = 0; }, false},
      {"label without raycast target", [](SceneObject& c) {
         // The image has to be off here, or it would block the press itself and the label would
         // prove nothing.
         c.GetComponent<Image>()->SetEnabled(false);
         c.AddComponent<Text>()->text = "label";
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* holder = CreateUIObject("Holder", &root()->transform());
    // Stretched over the whole root with no margin, the holder keeps the cover centred on the
    // target.
    RectOf(*holder).SetAnchors({0, 0}, {1, 1});
    RectOf(*holder).sizeDelta = {0, 0};
    Image* cover = ImageAt("Cover", holder, {0, 0}, {300, 300});
    c.setup(cover->sceneObject());
    // clicks runs on from case to case, so the difference is compared and not the total.
    int before = clicks;
    Tap(At({0, 0}));
    EXPECT_EQ(clicks - before, c.reachesTarget ? 1 : 0);
    // The holder must be gone before the next case, or its cover would still lie over the target.
    engine.Destroy(holder);
    Frames(1);
  }
}

TEST_F(HitTest, TargetUnderAHiddenParentTakesNothing) {
  SceneObject* page = CreateUIObject("Page", &root()->transform());
  int pageClicks = 0;
  ButtonAt("OnPage", page, {0, 0}, {200, 100}, &pageClicks);
  page->SetActive(false);
  Tap(At({0, 0}));
  EXPECT_EQ(pageClicks, 0);
  EXPECT_EQ(clicks, 1) << "the press falls to what is under the hidden page";
}

TEST_F(HitTest, ALabelOnAButtonPassesThePressToTheButton) {
  auto* label = Box("Label", &target->sceneObject(), {0, 0}, {200, 100})->sceneObject().AddComponent<Text>();
  label->text = "Play";
  label->raycastTarget = true;
  // Shows that the label really is the front hit, so the click counted below must have been passed
  // on by it to its parent button.
  EXPECT_EQ(TopAtCentre(), &label->sceneObject());
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, ScaleChangesTheHitArea) {
  // Half scale shrinks the area to 100 x 50, so x runs from -50 to 50: 80 misses and 40 hits.
  target->transform().SetLocalScale({0.5f, 0.5f, 1});
  ui->UpdateLayout();
  Tap(At({80, 0}));
  EXPECT_EQ(clicks, 0);
  Tap(At({40, 0}));
  EXPECT_EQ(clicks, 1);
  target->transform().SetLocalScale({0, 0, 1});  // a banner popping in from nothing
  Tap(At({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, MaskClipsTheHitAreaOfWhatIsInside) {
  LayoutRect* view = Box("View", root(), {0, 0}, {100, 100});
  view->sceneObject().AddComponent<ClipMask>();
  int inside = 0;
  // The button spans x from -200 to 200 but the view only -50 to 50. At x = 90 the mask rejects it
  // and the press falls to the target, which reaches to 100.
  ButtonAt("Wide", &view->sceneObject(), {0, 0}, {400, 50}, &inside);
  Tap(At({90, 0}));  // on the wide button, outside the view
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(clicks, 1);
  Tap(At({20, 0}));
  EXPECT_EQ(inside, 1);
}

TEST_F(HitTest, PointerOverUiReportsRaycastTargetsOnly) {
  ui->UpdateLayout();
  EXPECT_TRUE(ui->IsPointerOverUI(At({0, 0})));
  EXPECT_FALSE(ui->IsPointerOverUI(At({400, 0})));
}

}  // namespace
}  // namespace uitest
