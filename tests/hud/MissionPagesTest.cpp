// The mission canvas as BuildMissionPages lays it out: the automation paths exist, every page
// starts as it should, and every button of a shown page takes a real press at its centre.
#include <string>
#include <vector>

#include "HudFixture.h"
#include "ui/UISystem.h"
#include "ui/UiCommands.h"

namespace hud_test {
namespace {

class MissionPagesTest : public HudFixture {
 protected:
  eng::ui::UISystem* AddUi() {
    auto* ui = services.ui;
    ui->readInput = false;
    ui->SetScreenSize({1280.f, 720.f});
    return ui;
  }
};

TEST_F(MissionPagesTest, PagesStartAsTheMissionNeedsThem) {
  StartMission();
  struct Case {
    const char* path;
    bool shown;
  };
  // After the start of level 2: the HUD and the task pop-up.
  const Case cases[] = {{"HUD", true},        {"HUD/HeadshotText", true}, {"HUD/AimPointer", true},
                        {"TaskPopup", true},  {"Help", false},            {"Pause", false},
                        {"PreFail", false},   {"LF", false},              {"LC", false},
                        {"FreeBullets", false}};
  for (const Case& c : cases) EXPECT_EQ(Shown(c.path), c.shown) << c.path;
  EXPECT_FLOAT_EQ(ui->obj_headshotText->GetComponent<eng::ui::CanvasGroup>()->alpha, 0.f);
  EXPECT_FLOAT_EQ(ui->Colorciecle->fillAmount(), 1.f);
  EXPECT_TRUE(pages.giftBox->selfActive());

  ui->SetAimPointerVisibility(false);
  EXPECT_FALSE(Shown("HUD/AimPointer"));
  ui->sceneObject().DeliverMessage("SetInGameUIVisibility", "false");
  EXPECT_FALSE(Shown("HUD"));
}

// The paths that scripts and the README rely on, each with the field it must be wired to.
TEST_F(MissionPagesTest, ControlsHaveStablePaths) {
  StartMission();
  struct Case {
    const char* path;
    const eng::SceneObject* wired;  // null: only the path is promised
  };
  auto obj = [](const eng::Component* c) -> const eng::SceneObject* { return c ? &c->sceneObject() : nullptr; };
  const Case cases[] = {
      {"HUD", ui->obj_InGameUI},
      {"HUD/TargetText", obj(ui->_TargetText)},
      {"HUD/MissionText", obj(ui->_Targetmission)},
      {"HUD/HintText", ui->Hinttext},
      {"HUD/HealthBar/Fill", obj(ui->_PlayerHeathProgressBar)},
      {"HUD/AimPointer", obj(ui->img_AimPointer)},
      {"HUD/HeadshotText", ui->obj_headshotText},
      {"HUD/PauseButton", nullptr},
      {"Help", ui->Helpimage},
      {"TaskPopup", ui->obj_Taskpopup},
      {"TaskPopup/TaskText", obj(ui->Tasktext)},
      {"TaskPopup/TaskNum", obj(ui->Tasknum)},
      {"TaskPopup/Difficulty", obj(ui->lvldifficult)},
      {"TaskPopup/Reward", obj(ui->lvlreward)},
      {"TaskPopup/Play", nullptr},
      {"Pause", ui->obj_Pause},
      {"Pause/Resume", nullptr},
      {"Pause/Retry", nullptr},
      {"Pause/Sound", nullptr},
      {"Pause/Sound/Label", obj(ui->Sound_text)},
      {"Pause/Home", nullptr},
      {"PreFail", ui->obj_Prelclfailpage},
      {"PreFail/Ring", obj(ui->Colorciecle)},
      {"PreFail/Watch", nullptr},
      {"PreFail/Skip", nullptr},
      {"LF", ui->obj_LF},
      {"LF", obj(ui->_LFBg)},
      {"LF/Reason", obj(ui->_LF_Reason)},
      {"LF/LevelReward", obj(ui->_LF_LReward)},
      {"LF/HeadshotReward", obj(ui->_LF_HReward)},
      {"LF/TotalReward", obj(ui->_LF_TReward)},
      {"LF/Home", nullptr},
      {"LF/Retry", nullptr},
      {"LF/freecoins", nullptr},
      {"LC", ui->obj_LC},
      {"LC", obj(ui->_LCBg)},
      {"LC/Mission", obj(ui->_Mission)},
      {"LC/Praise", obj(ui->_LC_App)},
      {"LC/LevelReward", obj(ui->_LC_LReward)},
      {"LC/HeadshotReward", obj(ui->_LC_HReward)},
      {"LC/TotalReward", obj(ui->_LC_TReward)},
      {"LC/Home", nullptr},
      {"LC/Next", nullptr},
      {"LC/freecoins", nullptr},
      {"LC/GiftBox", ui->obj_giftbox},
      {"LC/GiftBox/Claim", nullptr},
      {"FreeBullets", ui->obj_freebullets},
      {"FreeBullets/Watch", nullptr},
      {"FreeBullets/Close", nullptr},
  };
  for (const Case& c : cases) {
    eng::SceneObject* go = Find(c.path);
    if (c.wired) {
      EXPECT_EQ(go, c.wired) << c.path;
    }
  }
}

// Opening each page (as the mission does) leaves all its buttons pressable: on screen, not
// covered, interactable.
TEST_F(MissionPagesTest, EveryButtonOfAShownPageTakesAPress) {
  AddUi();
  StartMission();
  struct Case {
    const char* page;
    void (*open)(UIHandler&);
  };
  const Case cases[] = {
      {"TaskPopup", [](UIHandler&) {}},
      {"HUD", [](UIHandler& u) { u.CloseTaskpopup(); }},
      {"Pause", [](UIHandler& u) { u.ShowPausepage(); }},
      {"PreFail", [](UIHandler& u) { u.Closepause(); u.ShowLevelFail(); }},
      {"LF", [](UIHandler& u) { u.Levelfailpage(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    c.open(*ui);
    Seconds(1);  // past the fade-in
    eng::ui::UISystem::Current()->UpdateLayout();
    for (auto* b : Find(c.page)->GetComponentsInChildren<eng::ui::Button>())
      EXPECT_EQ(eng::ui::WhyNotPressable(b->sceneObject(), nullptr), "") << b->sceneObject().name;
  }

  // The complete page with its gift, then the free-bullets offer over it, in a mission of its own.
  NewWorld();
  AddUi();
  StartMission();
  ClosePopup();
  ui->ShowLevelComplete();
  Seconds(1);
  for (const char* page : {"LC", "FreeBullets"}) {
    if (std::string(page) == "FreeBullets") pages.freeBullets->SetActive(true);
    eng::ui::UISystem::Current()->UpdateLayout();
    for (auto* b : Find(page)->GetComponentsInChildren<eng::ui::Button>())
      EXPECT_EQ(eng::ui::WhyNotPressable(b->sceneObject(), nullptr), "") << page << "/" << b->sceneObject().name;
  }
}

// A real press through hit testing reaches the handler.
TEST_F(MissionPagesTest, PressAtTheCentreOfPauseButtonPauses) {
  eng::ui::UISystem* uiSystem = AddUi();
  StartMission();
  ClosePopup();
  Frames(1);
  eng::Vec2 at{};
  ASSERT_EQ(eng::ui::WhyNotPressable(*Find("HUD/PauseButton"), &at), "");
  uiSystem->PointerDown(0, at);
  uiSystem->PointerUp(0, at);
  EXPECT_TRUE(Shown("Pause"));
  EXPECT_FLOAT_EQ(engine->clockScale(), 0.f);
}

}  // namespace
}  // namespace hud_test
