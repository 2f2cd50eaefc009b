#include "menu/PopUpAnimationHandler.h"

#include "MenuFixture.h"
#include "core/SceneObject.h"
#include "state/StaticVariables.h"
#include "ui/CanvasGroup.h"
#include "ui/LayoutRect.h"

namespace {

class PopUpAnimationHandlerTest : public MenuFixture {};

// With nothing to pop in, the state is set as soon as the centre fade's wait is over, or right
// after the delay when the pop-up has no centre fade.
TEST_F(PopUpAnimationHandlerTest, WithoutScaleObjectsTheStateFollowsTheFadeOrTheDelay) {
  struct Case {
    bool centreFade;
    float delay;
    double stateAt;  // seconds after the start
  };
  const Case cases[] = {{true, 0.f, 0.4}, {false, 0.f, 0.0}, {true, 0.3f, 0.7}, {false, 0.3f, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.centreFade) + " " + std::to_string(c.delay));
    PopUpAnimationHandler* p = nullptr;
    Build([&] {
      eng::SceneObject* go = eng::ui::CreateUIObject("PopUp");
      p = go->AddComponent<PopUpAnimationHandler>();
      if (c.centreFade) p->obj_CenterFade = go->AddComponent<eng::ui::CanvasGroup>();
    });
    StaticVariables::mGameState = eGameState::None;
    p->StartRoutine(p->EntryAnimation(eGameState::Settings, c.delay));
    const int before = int((c.stateAt - 0.02) / kDt);
    Frames(before);
    if (c.stateAt > 0.02) EXPECT_EQ(StaticVariables::mGameState, eGameState::None);
    Frames(3);
    EXPECT_EQ(StaticVariables::mGameState, eGameState::Settings);
    eng::Destroy(&p->sceneObject());
    Frames(1);
  }
}

TEST_F(PopUpAnimationHandlerTest, ExitFadesTheCentreAndHidesThePopUpHalfASecondLater) {
  PopUpAnimationHandler* p = nullptr;
  eng::ui::CanvasGroup* fade = nullptr;
  eng::SceneObject* item = nullptr;
  Build([&] {
    eng::SceneObject* go = eng::ui::CreateUIObject("PopUp");
    p = go->AddComponent<PopUpAnimationHandler>();
    fade = go->AddComponent<eng::ui::CanvasGroup>();
    p->obj_CenterFade = fade;
    item = eng::ui::CreateUIObject("Item", &go->transform());
    p->ScaleObjs = {item};
  });
  p->StartRoutine(p->EntryAnimation(eGameState::Menu, 0.f));
  Seconds(1.0);
  ASSERT_FLOAT_EQ(fade->alpha, 1.f);
  ASSERT_NEAR(item->transform().localScale().x, 1.f, 1e-3f);
  p->StartRoutine(p->ExitAnimation());
  Seconds(0.25);
  EXPECT_NEAR(fade->alpha, 0.5f, 0.05f);
  EXPECT_TRUE(p->sceneObject().selfActive());
  Seconds(0.3);
  EXPECT_FALSE(p->sceneObject().selfActive());
  // The scale objects keep their scale until the next entry sets them to zero.
  EXPECT_NEAR(item->transform().localScale().x, 1.f, 1e-3f);
}

}  // namespace
