/*
 * Runs tweens on UI objects frame by frame and checks that the anchored position, the hit area and
 * later layouts agree with what the tween wrote. Expected positions follow from the frame count at
 * 60 a second.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "tween/Tween.h"

namespace uitest {
namespace {

// Tweens move and scale UI objects through their Transform; layout must take what they write.
class UiTweens : public UiTest {
 protected:
  void SetUp() override { UiTest::SetUp(); }
};

TEST_F(UiTweens, AHeadShotBannerRisesAndGrowsWhereItIsPressed) {
  int clicks = 0;
  Button* banner = ButtonAt("HeadShot", root(), {0, 0}, {300, 80}, &clicks);
  LayoutRect* rt = banner->GetComponent<LayoutRect>();
  SceneObject* go = &banner->sceneObject();
  rt->SetAnchoredPosition({0, -150});
  go->transform().SetLocalScale(Vec3(0.f));
  Tween::ScaleTo(go, vec3::one, TweenArgs().Time(1.f).Ease(EaseType::EaseOutElastic));
  // Only y is tweened, from -150 to 350, after a second's delay.
  Tween::MoveTo(go, {0, 350, 0}, TweenArgs().Time(3.f).Delay(1.f).Ease(EaseType::Linear).Local().Axes(AxisY));
  Frames(150);  // 2.5 s: halfway up
  // 1.5 s of the 3 s move have passed: -150 + 500 / 2 = 100.
  EXPECT_NEAR(rt->anchoredPosition().y, 100, 1.5f);
  EXPECT_NEAR(go->transform().localScale().x, 1, 1e-4f);
  Frames(100);
  EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 350);
  Tap(At({0, 350}));
  EXPECT_EQ(clicks, 1) << "the hit area went along";
}

TEST_F(UiTweens, APopUpSlidesInFromAboveBackToItsAnchoredPlace) {
  LayoutRect* panel = Box("Variant", root(), {100, 50}, {200, 200}, {0, 0});
  // MoveFrom starts at the given point and ends where the panel stood when it was called.
  Tween::MoveFrom(&panel->sceneObject(), {100, 1050, 0}, TweenArgs().Time(0.4f).Ease(EaseType::Spring).Local());
  ui->UpdateLayout();
  Frames(6);
  EXPECT_GT(panel->anchoredPosition().y, 50 + 100);
  Frames(30);
  EXPECT_NEAR(panel->anchoredPosition().x, 100, 1e-3f);
  EXPECT_NEAR(panel->anchoredPosition().y, 50, 1e-3f);
  ui->SetScreenSize({1920, 1080});  // the layout still holds the place after the tween
  ui->UpdateLayout();
  // The canvas grows by 1.5 from 1280x720, so the anchored (100, 50) lands on (150, 75).
  EXPECT_NEAR(panel->screenCenter().x, 150, 1e-2f);
  EXPECT_NEAR(panel->screenCenter().y, 75, 1e-2f);
}

}  // namespace
}  // namespace uitest
