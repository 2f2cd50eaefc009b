/*
 * Exercises a Slider through presses, drags and direct calls, and checks its value, its
 * notifications and the rectangles it drives. The fixture's listener appends each reported value
 * to changes, so a test can compare the whole sequence. Rectangles are read only after
 * ui->UpdateLayout(), which brings them up to date with the new value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "ui/Slider.h"

namespace uitest {
namespace {

// A 400 x 40 slider at the screen centre, with a stretched fill and a 20 px handle.
class SliderTest : public UiTest {
 protected:
  Slider* slider = nullptr;
  LayoutRect* fill = nullptr;
  LayoutRect* handle = nullptr;
  std::vector<float> changes;

  void SetUp() override {
    UiTest::SetUp();
    LayoutRect* body = Box("Zoom", root(), {0, 0}, {400, 40});
    body->sceneObject().AddComponent<Image>();
    slider = body->sceneObject().AddComponent<Slider>();
    LayoutRect* fillArea = Stretch("Fill Area", &body->sceneObject());
    fill = Stretch("Fill", &fillArea->sceneObject());
    fill->sceneObject().AddComponent<Image>();
    LayoutRect* slideArea = Stretch("Handle Slide Area", &body->sceneObject());
    handle = Stretch("Handle", &slideArea->sceneObject());
    // With stretched anchors the size is added to the span between them, so the handle is 20 px
    // wider than that span.
    handle->sizeDelta = {20, 0};
    handle->sceneObject().AddComponent<Image>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    Frames(1);
  }
  LayoutRect* Stretch(const std::string& name, SceneObject* parent) {
    LayoutRect* r = Box(name, parent);
    // Anchors on the parent's opposite corners and no extra size make the rectangle match its
    // parent.
    r->SetAnchors({0, 0}, {1, 1});
    r->sizeDelta = {0, 0};
    return r;
  }
  // Screen point at fraction n of the 400 px track, which runs from -200 to 200 around the centre:
  // 0.25 gives x = -100.
  Vec2 Track(float n) { return At({-200 + 400 * n, 0}); }
};

TEST_F(SliderTest, PressingTheTrackJumpsAndDraggingFollowsThePointer) {
  ui->PointerDown(0, Track(0.25f));
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  ui->PointerMove(0, Track(0.5f));
  EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
  ui->PointerMove(0, At({900, 0}));  // far past the end
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  ui->PointerMove(0, Track(0.75f));
  ui->PointerUp(0, Track(0.75f));
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // The reports are 0.25, 0.5, 1 and 0.75; the release at the last point adds none.
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_FLOAT_EQ(changes[2], 1.f);
  ui->UpdateLayout();
  EXPECT_NEAR(handle->screenCenter().x, Track(0.75f).x, 1e-3f);
  // 0.75 of the 400 px track.
  EXPECT_NEAR(fill->screenRect().width, 300, 1e-3f);
}

TEST_F(SliderTest, PressingTheHandleKeepsItsOffsetUnderThePointer) {
  slider->SetValue(0.5f);
  ui->UpdateLayout();
  // 6 px off the centre is still on the handle, which reaches 10 px to each side.
  Vec2 grab = handle->screenCenter() + Vec2(6, 0);
  // Drops the report of SetValue(0.5), so anything found below comes from the press.
  changes.clear();
  ui->PointerDown(0, grab);
  EXPECT_TRUE(changes.empty()) << "no jump when the handle is taken";
  ui->PointerMove(0, grab + Vec2(40, 0));
  // 40 of 400 px adds 0.1. Without the kept 6 px offset the value would be 0.5 + 46 / 400 = 0.615.
  EXPECT_NEAR(slider->value(), 0.6f, 1e-4f);
  ui->PointerUp(0, grab + Vec2(40, 0));
}

TEST_F(SliderTest, ValuesAreClampedAndRounded) {
  // A value outside the range lands on the nearer end, whole numbers round to the nearest (3.6
  // gives 4), NaN falls back to the minimum, and an empty range such as 3..3 leaves a single
  // value.
  struct Case {
    float min, max;
    bool whole;
    float set, expected;
  } cases[] = {
      {0, 1, false, 1.5f, 1},      {0, 1, false, -2, 0},  {0, 10, true, 3.4f, 3}, {0, 10, true, 3.6f, 4},
      {2, 5, false, std::numeric_limits<float>::quiet_NaN(), 2}, {-1, 1, false, 0.25f, 0.25f}, {3, 3, false, 9, 3},
  };
  for (const auto& c : cases) {
    slider->wholeNumbers = c.whole;
    slider->SetRange(c.min, c.max);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
  }
  slider->wholeNumbers = false;
  slider->SetRange(0, 1);
  slider->SetValue(0.8f);
  slider->SetRange(0, 0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f) << "narrowing the range clamps the value";
}

TEST_F(SliderTest, ChangesAreReportedOnlyWhenTheValueChanges) {
  slider->SetValue(0.3f);
  slider->SetValue(0.3f);
  slider->SetValueWithoutNotify(0.9f);
  slider->SetValue(5.f);  // clamps to 1
  slider->SetValue(1.f);
  // The repeated 0.3 and the silent 0.9 add nothing. 5 is reported as the clamped 1, so the 1 that
  // follows is no change.
  EXPECT_EQ(changes, (std::vector<float>{0.3f, 1.f}));
}

TEST_F(SliderTest, DirectionDecidesWhichEndIsTheMaximum) {
  slider->direction = Slider::Direction::RightToLeft;
  ui->PointerDown(0, Track(0.1f));
  ui->PointerUp(0, Track(0.1f));
  // A tenth from the left is nine tenths from the right, where the range now starts.
  EXPECT_NEAR(slider->value(), 0.9f, 1e-4f);
  ui->UpdateLayout();
  EXPECT_NEAR(fill->screenRect().x, Track(0.1f).x, 1e-3f) << "the fill grows from the right";

  LayoutRect* body = slider->GetComponent<LayoutRect>();
  // Turned upright, the track is 400 px high, so y = 100 lies 300 px above its bottom: 300 / 400 =
  // 0.75.
  body->sizeDelta = {40, 400};
  slider->direction = Slider::Direction::BottomToTop;
  ui->PointerDown(1, At({0, 100}));
  ui->PointerUp(1, At({0, 100}));
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
}

TEST_F(SliderTest, NonInteractableSlidersIgnoreDrags) {
  slider->interactable = false;
  ui->PointerDown(0, Track(0.5f));
  ui->PointerMove(0, Track(0.9f));
  ui->PointerUp(0, Track(0.9f));
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, AFilledImageShowsTheValueAsItsFillAmount) {
  Image* img = fill->GetComponent<Image>();
  // With a filling image the slider writes the value to the fill amount and leaves the rectangle
  // at its full 400 px.
  img->fillMethod = FillMethod::Horizontal;
  slider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.4f);
  ui->UpdateLayout();
  EXPECT_NEAR(fill->screenRect().width, 400, 1e-3f) << "the rectangle stays whole";
}

}  // namespace
}  // namespace uitest
