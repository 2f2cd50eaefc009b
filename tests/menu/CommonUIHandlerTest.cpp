/*
 * Drives the handler through a built scene and stepped time, reading both the alpha it keeps and
 * the one its image shows, then checks that it outlives the scene load it starts by itself.
 */
#include "menu/CommonUIHandler.h"

#include "MenuFixture.h"
#include "core/SceneObject.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"

namespace {

class CommonUIHandlerTest : public MenuFixture {
 protected:
  CommonUIHandler* Make() {
    CommonUIHandler* c = nullptr;
    Build([&] {
      eng::SceneObject* go = eng::ui::CreateUIObject("CommonUI");
      c = go->AddComponent<CommonUIHandler>();
      c->_img = go->AddComponent<eng::ui::Image>();
    });
    return c;
  }
};

TEST_F(CommonUIHandlerTest, CoversTheScreenWhenStartedAndFadesBothWaysInAQuarterSecond) {
  engine.RegisterScene("MenuScene", 1, [] {});
  CommonUIHandler* c = Make();
  Frames(1);
  ASSERT_EQ(CommonUIHandler::Instance, c);
  EXPECT_FLOAT_EQ(c->alphaVal, 1.f);
  EXPECT_FLOAT_EQ(c->_img->color.w, 1.f);

  c->FadeOut();
  Seconds(0.125);
  // Half of the 0.25 s has run, so the alpha is near 0.5; the tolerance leaves room for whole
  // frames.
  EXPECT_NEAR(c->alphaVal, 0.5f, 0.05f);
  Seconds(0.15);
  EXPECT_FLOAT_EQ(c->alphaVal, 0.f);
  EXPECT_FLOAT_EQ(c->_img->color.w, 0.f);

  // A fade in from half way takes the same 0.25 s over what is left.
  c->OnValueChange(0.5f);
  c->FadeIn();
  Seconds(0.3);
  EXPECT_FLOAT_EQ(c->alphaVal, 1.f);
}

TEST_F(CommonUIHandlerTest, LoadsTheMenuAQuarterSecondAfterStartingAndSurvivesTheLoad) {
  int menuBuilds = 0;
  engine.RegisterScene("MenuScene", 1, [&] { ++menuBuilds; });
  CommonUIHandler* c = Make();
  // The load falls between the two checks: 0.2 s is short of the quarter second, 0.3 s in all is
  // past it.
  Seconds(0.2);
  EXPECT_EQ(menuBuilds, 0);
  Seconds(0.1);
  EXPECT_EQ(menuBuilds, 1);
  EXPECT_EQ(CommonUIHandler::Instance, c);
}

}  // namespace
