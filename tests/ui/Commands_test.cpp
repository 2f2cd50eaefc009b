/*
 * Runs the UI script commands against a small HUD and checks what reaches the controls and their
 * listeners, and what the error texts say. Run finds a handler by name and calls it; the handler
 * either refuses with an error or puts the pointer down at once. Drive then steps the engine until
 * the command reports that it is done, and the release falls in that time. A test must therefore
 * call Drive after a successful click, hold or slider command before it looks for the outcome. The
 * last test reads the state dump instead.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/ScriptCommands.h"
#include "ui/PointerCallbacks.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UiCommands.h"

namespace uitest {
namespace {

// A HUD like the mission's: HUDCanvas/GamePlay with a fire button, a zoom slider and a label.
class Commands : public UiTest {
 protected:
  SceneObject* hud = nullptr;
  SceneObject* gameplay = nullptr;
  Button* fire = nullptr;
  Slider* zoom = nullptr;
  int clicks = 0;
  int frames = 0;

  void SetUp() override {
    UiTest::SetUp();
    RegisterUiCommands();
    hud = root();
    // The root's name is the first part of the full paths used in the tests, such as
    // HUDCanvas/GamePlay/FireButton.
    hud->name = "HUDCanvas";
    gameplay = CreateUIObject("GamePlay", &hud->transform());
    // Anchors at opposite corners with a zero sizeDelta make the page exactly as large as the
    // canvas.
    RectOf(*gameplay).SetAnchors({0, 0}, {1, 1});
    RectOf(*gameplay).sizeDelta = {0, 0};
    fire = ButtonAt("FireButton", gameplay, {400, -200}, {120, 120}, &clicks);
    LayoutRect* body = Box("ZoomSlider", gameplay, {-400, 0}, {300, 40});
    body->sceneObject().AddComponent<Image>();
    zoom = body->sceneObject().AddComponent<Slider>();
    // The range decides the slider results below: 1 and 2 can be reached, while 9 ends at 3.
    zoom->SetRange(0, 3);
    LayoutRect* area = Box("Handle Slide Area", &body->sceneObject());
    area->SetAnchors({0, 0}, {1, 1});
    area->sizeDelta = {0, 0};
    LayoutRect* handle = Box("Handle", &area->sceneObject(), {0, 0}, {20, 0});
    handle->sceneObject().AddComponent<Image>();
    zoom->handleRect = handle;
    auto* label = Box("MissionText", gameplay, {0, 300}, {400, 60})->sceneObject().AddComponent<Text>();
    label->text = "Mission: 3";
    Frames(1);
  }

  CommandResult Run(const std::string& name, std::vector<std::string> args) {
    const ScriptCommands::Entry* e = ScriptCommands::Find(name);
    // This is EXPECT and not ASSERT because a fatal assertion can only stand in a function that
    // returns void. The code runs on after a failed lookup, hence the null check and the failed
    // result below.
    EXPECT_NE(e, nullptr) << name;
    return e ? e->handler(args) : CommandResult::Fail("no command");
  }
  // What the driver does with a command that takes time.
  void Drive(CommandResult& r) {
    frames = 0;
    // untilDone is asked before each step, so frames counts just the steps that were needed. A
    // result without it ends at once with 0.
    while (r.untilDone && !r.untilDone()) {
      engine.Step(1.0 / 60);
      ++frames;
    }
  }
};

TEST_F(Commands, ClickPressesForOneFrameThenClicks) {
  CommandResult r = Run("click", {"HUDCanvas/GamePlay/FireButton"});
  ASSERT_TRUE(r.ok) << r.error;
  // The press belongs to the handler itself: the button is down before any frame has run, and the
  // click comes only with the release.
  EXPECT_TRUE(fire->isPressed());
  EXPECT_EQ(clicks, 0);
  Drive(r);
  EXPECT_EQ(frames, 1);
  EXPECT_FALSE(fire->isPressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Commands, BareNamesMustBeUniqueAmongUiObjects) {
  CommandResult r = Run("click", {"FireButton"});
  ASSERT_TRUE(r.ok) << r.error;
  Drive(r);
  EXPECT_EQ(clicks, 1);

  SceneObject* pause = CreateUIObject("Pause", &hud->transform());
  int backClicks = 0;
  ButtonAt("Back", pause, {0, 0}, {100, 100}, &backClicks);
  SceneObject* settings = CreateUIObject("Settings", &hud->transform());
  ButtonAt("Back", settings, {0, 0});
  // Two active objects are called Back, so the command refuses and gives full paths in the error,
  // which can be used in place of the bare name.
  r = Run("click", {"Back"});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("ambiguous"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("HUDCanvas/Settings/Back"), std::string::npos) << r.error;
  settings->SetActive(false);  // only one of them can be meant now
  r = Run("click", {"Back"});
  ASSERT_TRUE(r.ok) << r.error;
  Drive(r);
  EXPECT_EQ(backClicks, 1);
}

TEST_F(Commands, ClickRefusesControlsThatCannotBePressed) {
  // Each case puts one obstacle in the way, expects its text somewhere in the error, and takes the
  // obstacle away again. They share one HUD, so an undo that left something behind could make a
  // later case fail for the wrong reason.
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> setup, undo;
    const char* message;
  } cases[] = {
      {"missing", "HUDCanvas/GamePlay/Nothing", [] {}, [] {}, "no control 'HUDCanvas/GamePlay/Nothing'"},
      {"missing bare", "Nothing", [] {}, [] {}, "no control 'Nothing'"},
      {"inactive page", "HUDCanvas/GamePlay/FireButton", [&] { gameplay->SetActive(false); },
       [&] { gameplay->SetActive(true); }, "is hidden: 'HUDCanvas/GamePlay' is inactive"},
      {"disabled canvas", "FireButton", [&] { canvas->SetEnabled(false); }, [&] { canvas->SetEnabled(true); },
       "canvas 'HUDCanvas' is disabled"},
      {"alpha 0 group", "FireButton", [&] { gameplay->AddComponent<CanvasGroup>()->alpha = 0; },
       [&] { engine.Destroy(gameplay->GetComponent<CanvasGroup>()); }, "'HUDCanvas/GamePlay' has alpha 0"},
      {"non-blocking group", "FireButton", [&] { gameplay->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       [&] { engine.Destroy(gameplay->GetComponent<CanvasGroup>()); }, "does not block raycasts"},
      {"not interactable", "FireButton", [&] { fire->interactable = false; }, [&] { fire->interactable = true; },
       "'HUDCanvas/GamePlay/FireButton' is not interactable"},
      {"group not interactable", "FireButton", [&] { gameplay->AddComponent<CanvasGroup>()->interactable = false; },
       [&] { engine.Destroy(gameplay->GetComponent<CanvasGroup>()); },
       "not interactable: the canvas group on 'HUDCanvas/GamePlay'"},
      {"covered", "FireButton", [&] { ImageAt("Popup", hud, {0, 0}, {1280, 720}); },
       [&] { engine.Destroy(&hud->transform().Find("Popup")->sceneObject()); }, "is covered by 'HUDCanvas/Popup'"},
      {"covered by a transparent blocker", "FireButton",
       [&] {
         Image* veil = ImageAt("Veil", hud, {0, 0}, {1280, 720});
         // Alpha 0 makes the veil invisible but does not stop it from blocking, so it covers the
         // button all the same. On the button's own page alpha 0 is itself the reason for
         // refusing.
         veil->sceneObject().AddComponent<CanvasGroup>()->alpha = 0;
       },
       [&] { engine.Destroy(&hud->transform().Find("Veil")->sceneObject()); }, "is covered by 'HUDCanvas/Veil'"},
      {"off screen", "FireButton", [&] { fire->GetComponent<LayoutRect>()->SetAnchoredPosition({2000, 0}); },
       [&] { fire->GetComponent<LayoutRect>()->SetAnchoredPosition({400, -200}); }, "is off screen"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    CommandResult r = Run("click", {c.path});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // rfind with position 0 can match only at the very start, so this asks for a prefix.
    EXPECT_EQ(r.error.rfind("click: ", 0), 0u) << r.error;
    EXPECT_FALSE(ui->IsPointerDown(kDriverPointer)) << "a refused click presses nothing";
    c.undo();
    // Gives an undo that destroys a component or a cover a frame to take effect before the next
    // setup.
    Frames(1);
  }
  CommandResult r = Run("click", {"FireButton"});
  EXPECT_TRUE(r.ok) << "every case was undone: " << r.error;
  Drive(r);
  // A total of one also shows that none of the refused commands clicked the button.
  EXPECT_EQ(clicks, 1);
}

TEST_F(Commands, HoldKeepsThePressForTheGivenTime) {
  std::vector<long> downFrames, upFrames;
  fire->onPointerDown.AddListener([&](const PointerEventData&) { downFrames.push_back(engine.frameCount()); });
  fire->onPointerUp.AddListener([&](const PointerEventData&) { upFrames.push_back(engine.frameCount()); });
  // Taken before the command, because the press is expected on this very frame count. The release
  // comes 30 frames later, since 0.5 s is 30 frames of 1/60 s.
  long start = engine.frameCount();
  engine.SetClockScale(0);  // holding works on real time
  CommandResult r = Run("hold", {"FireButton", "0.5"});
  ASSERT_TRUE(r.ok) << r.error;
  Drive(r);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(downFrames, std::vector<long>{start});
  EXPECT_EQ(upFrames, std::vector<long>{start + 30});
  // A missing time, a word and a negative number all fail with the usage text.
  for (auto bad : {std::vector<std::string>{"FireButton"}, {"FireButton", "soon"}, {"FireButton", "-1"}}) {
    CommandResult b = Run("hold", bad);
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.error.find("usage: hold PATH SECONDS"), std::string::npos);
  }
}

TEST_F(Commands, SliderDragsToTheExactValue) {
  std::vector<float> values;
  std::vector<bool> held;
  zoom->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  auto* trig = zoom->sceneObject().AddComponent<PointerCallbacks>();
  trig->Add(PointerEventType::Down, [&](PointerEventData&) { held.push_back(true); });
  trig->Add(PointerEventType::Up, [&](PointerEventData&) { held.push_back(false); });
  CommandResult r = Run("slider", {"HUDCanvas/GamePlay/ZoomSlider", "1"});
  ASSERT_TRUE(r.ok) << r.error;
  // Down was sent by the handler before any frame; Up follows while Drive runs.
  EXPECT_EQ(held, std::vector<bool>{true});
  Drive(r);
  EXPECT_EQ(held, (std::vector<bool>{true, false}));
  EXPECT_EQ(zoom->value(), 1.f);
  ASSERT_FALSE(values.empty());
  // The drag may report other values on its way, so only the last one has to be the value asked
  // for.
  EXPECT_EQ(values.back(), 1.f);
  r = Run("slider", {"ZoomSlider", "9"});
  Drive(r);
  EXPECT_EQ(zoom->value(), 3.f) << "clamped as a drag would be";

  // Refusals come straight back from the handler, so these calls need no Drive: the wrong kind of
  // control, a value that is not a number, and a slider that is switched off.
  EXPECT_NE(Run("slider", {"FireButton", "1"}).error.find("is not a slider"), std::string::npos);
  EXPECT_NE(Run("slider", {"ZoomSlider", "x"}).error.find("usage"), std::string::npos);
  zoom->interactable = false;
  EXPECT_NE(Run("slider", {"ZoomSlider", "2"}).error.find("not interactable"), std::string::npos);
}

TEST_F(Commands, DumpListsTheVisibleControls) {
  SceneObject* pause = CreateUIObject("Pause", &hud->transform());
  ButtonAt("Resume", pause, {0, 0});
  pause->SetActive(false);
  zoom->SetValue(2);
  // A control that cannot be used is still listed, with interactable false. Resume sits on the
  // inactive Pause page, so it is missing from the controls and its page from the pages.
  fire->interactable = false;
  nlohmann::json j = StateDump::Build()["ui"];
  const auto& controls = j["controls"];
  EXPECT_EQ(controls["HUDCanvas/GamePlay/FireButton"]["type"], "Button");
  EXPECT_EQ(controls["HUDCanvas/GamePlay/FireButton"]["interactable"], false);
  EXPECT_EQ(controls["HUDCanvas/GamePlay/ZoomSlider"]["value"], 2.0);
  EXPECT_EQ(controls["HUDCanvas/GamePlay/MissionText"]["text"], "Mission: 3");
  EXPECT_FALSE(controls.contains("HUDCanvas/Pause/Resume"));
  EXPECT_EQ(j["pages"], nlohmann::json::array({"HUDCanvas/GamePlay"}));
  EXPECT_EQ(j["canvases"][0]["name"], "HUDCanvas");
}

}  // namespace
}  // namespace uitest
