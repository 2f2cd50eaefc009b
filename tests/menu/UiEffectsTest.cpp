// The small effects and counters the menu's objects carry: press feedback, the idle highlight,
// the pulsing title, the coin and gem counters, the more-games badge, the spinner, the animation
// layer helper and the back button that outlives scene loads.
#include <set>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "anim/AnimGraph.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "menu/BackButtonScript.h"
#include "menu/ButtonClickAnimation.h"
#include "menu/ButtonHighLightScript.h"
#include "menu/MaskTest.h"
#include "menu/RotateObject.h"
#include "menu/TitleEyeEffect.h"
#include "menu/UpdateCoinCount.h"
#include "menu/UpdateMoregamesCount.h"
#include "prefs/Preferences.h"
#include "scenes/MenuLook.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/StaticVariables.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"

namespace {

using eng::SceneObject;
using eng::Vec3;

// Tests make their objects inside Build and then step the fixture's clock, so expected times count
// from the engine's start unless a test says otherwise.
class UiEffectsTest : public MenuFixture {
 protected:
  // Game time since the fixture's engine started.
  double Now() const { return eng::GameTime::now(); }

  // Made on the first call and then shared, so tests that need no UI never create one. The first
  // call is made inside Build, like the other objects.
  SceneObject* Canvas() {
    if (!canvas_) {
      canvas_ = eng::ui::CreateUIObject("MenuCanvas");
      canvas_->AddComponent<eng::ui::Canvas>();
    }
    return canvas_;
  }

  // Runs frames until `until` seconds of game time, calling `sample` after each.
  template <class F>
  void RunUntil(double until, F&& sample) {
    // The small margin absorbs rounding: the sum of many 1/60 steps can end a hair below the
    // target, which would otherwise cost one extra frame.
    while (Now() < until - 1e-9) {
      Frames(1);
      sample(Now());
    }
  }

  // Null until Canvas() is first called. The engine owns the object.
  SceneObject* canvas_ = nullptr;
};

constexpr double kFrame = 1.0 / 60;  // the fixture's step

// --- ButtonClickAnimation

TEST_F(UiEffectsTest, ASecondQuickPressRestartsThePunchFromRestInsteadOfAddingOne) {
  ButtonClickAnimation* anim = nullptr;
  SceneObject* button = nullptr;
  Build([&] {
    button = scenes::menu::Button(*Canvas(), "Play", "Play", scenes::menu::kCenter, {200, 100}, {0, 0}, [] {});
    anim = button->AddComponent<ButtonClickAnimation>();
  });
  Frames(1);
  // The press goes to the middle of the button's rectangle on screen, so it takes the same route
  // through the UI as a finger would.
  const eng::Vec2 at = button->GetComponent<eng::ui::LayoutRect>()->screenRect().center();

  services.ui->PointerDown(0, at);
  EXPECT_EQ(eng::Tween::Count(button), 1);
  // The punch waits 0.06 s and then runs for 0.45 s, so at 0.16 s it is in full swing and the
  // scale is off 1.
  Seconds(0.06 + 0.1);
  EXPECT_NE(button->transform().localScale(), Vec3(1.f)) << "the punch is under way";
  services.ui->PointerUp(0, at);

  // No frame passes between this press and the checks, so the scale must be put back and the old
  // punch dropped at once. Starting from the swollen scale would leave the button the wrong size
  // at the end.
  services.ui->PointerDown(0, at);
  EXPECT_EQ(button->transform().localScale(), Vec3(1.f)) << "the second press starts from rest";
  EXPECT_EQ(eng::Tween::Count(button), 1) << "one punch, not two";
  services.ui->PointerUp(0, at);
  // The whole length of the restarted punch, 0.51 s, with two frames to spare. The scale must then
  // be exactly 1, not merely close.
  Seconds(0.06 + 0.45 + 2 * kFrame);
  EXPECT_EQ(eng::Tween::Count(button), 0);
  EXPECT_EQ(button->transform().localScale(), Vec3(1.f));

  // Switched off (the plus button's state does this), a press leaves the scale alone.
  anim->SetEnabled(false);
  services.ui->PointerDown(0, at);
  services.ui->PointerUp(0, at);
  EXPECT_EQ(eng::Tween::Count(button), 0);
  // Longer than the 0.06 s wait, so a punch that was only delayed would still show up.
  Seconds(0.3);
  EXPECT_EQ(button->transform().localScale(), Vec3(1.f));
}

// --- ButtonHighLightScript

TEST_F(UiEffectsTest, HighlightPunchesAfterTheWaitAndTheDelayAndRepeats) {
  SceneObject* go = nullptr;
  Build([&] {
    go = engine.CreateObject("FreeCoins");
    go->AddComponent<ButtonHighLightScript>();  // defaults: wait 0.25, punch 0.1 over 0.5 s
  });
  // Each punch run waits the 0.2 s delay first: runs start at 0.45, 1.15, 1.85, ...
  struct Window {
    double from, to;
    bool moving;
  };
  // The first run starts after the 0.25 s wait plus the 0.2 s delay, at 0.45 s, and ends 0.5 s
  // later at 0.95 s. The next delay then holds it until 1.15 s, so the cycle repeats every 0.7 s.
  const Window windows[] = {
      {0.0, 0.45, false}, {0.45, 0.95, true}, {0.95, 1.15, false}, {1.15, 1.65, true}, {1.65, 1.85, false},
  };
  std::vector<std::pair<double, float>> samples;
  RunUntil(1.9, [&](double t) { samples.emplace_back(t, go->transform().localScale().x); });
  for (const Window& w : windows) {
    SCOPED_TRACE(testing::Message() << w.from << " .. " << w.to << " s");
    bool moved = false;
    for (auto [t, s] : samples) {
      // Two frames at either edge are left out because a change of phase can land a frame away
      // from its exact time.
      if (t < w.from + 2 * kFrame || t > w.to - 2 * kFrame) continue;
      EXPECT_LE(std::abs(s - 1.f), 0.1f + 1e-4f) << t;
      // A punch swings through 1, so one sample at rest proves nothing. A moving window needs at
      // least one sample off 1, while a still window needs all of them at 1.
      if (std::abs(s - 1.f) > 1e-4f) moved = true;
      if (!w.moving) {
        EXPECT_NEAR(s, 1.f, 1e-4f) << t;
      }
    }
    EXPECT_EQ(moved, w.moving);
  }
}

TEST_F(UiEffectsTest, HighlightScalingSwellsBackAndForthAndSwitchingOffPutsTheScaleBack) {
  SceneObject* go = nullptr;
  ButtonHighLightScript* h = nullptr;
  Build([&] {
    go = engine.CreateObject("Play");
    h = go->AddComponent<ButtonHighLightScript>();
    h->isScaling = true;
    h->changeAmount = 0.2f;
    h->delayTime = 0.5f;
  });
  // Two frames short of the 0.5 s delay, so nothing may have moved yet.
  Seconds(0.5 - 2 * kFrame);
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
  // Out to 1.2 over 0.5 s (eased out, so nearly there well before the end), back to 1 over the next.
  Seconds(0.5 + 2 * kFrame);
  EXPECT_NEAR(go->transform().localScale().x, 1.2f, 0.005f);
  // One leg takes 0.5 s, so the checks fall at 1.0, 1.5 and 2.0 s: out, back and out again.
  Seconds(0.5);
  EXPECT_NEAR(go->transform().localScale().x, 1.f, 0.005f);
  Seconds(0.5);
  EXPECT_NEAR(go->transform().localScale().x, 1.2f, 0.005f);

  // This stops partway along a leg, with a tween running and the scale off 1. Otherwise the reset
  // on switching off would have nothing to undo.
  Seconds(0.2);
  go->SetActive(false);
  // No frame runs in between, so the scale and the tween have to be dealt with during the
  // deactivation itself.
  EXPECT_EQ(go->transform().localScale(), Vec3(1.f));
  EXPECT_EQ(eng::Tween::Count(go), 0);
  go->SetActive(true);
  Seconds(0.5 + 2 * kFrame);
  EXPECT_EQ(eng::Tween::Count(go), 1) << "one swell after a new activation, not two";
  // The routine that waited out the delay has ended by now, and the one from before the
  // deactivation has not survived to start a second swell.
  EXPECT_EQ(h->runningRoutines(), 0u);
}

// --- TitleEyeEffect

TEST_F(UiEffectsTest, TitleHoldsFadesToATenthAndComesBackEveryFourPointSixSevenSeconds) {
  TitleEyeEffect* eye = nullptr;
  eng::ui::Image* img = nullptr;
  Build([&] {
    SceneObject* go = eng::ui::CreateUIObject("TitleEye", &Canvas()->transform());
    img = go->AddComponent<eng::ui::Image>();
    // Three different channels and full alpha, so the end of the test can show that only the alpha
    // was ever written.
    img->color = {0.2f, 0.4f, 0.6f, 1.f};
    eye = go->AddComponent<TitleEyeEffect>();
    eye->_img = img;
  });
  float lowest = 1.f;
  std::vector<std::pair<double, float>> samples;
  // Ten seconds covers two low points, at about 4.65 s and 4.65 + 4.67 = 9.32 s.
  RunUntil(10.0, [&](double t) {
    samples.emplace_back(t, eye->alphaVal);
    lowest = std::min(lowest, eye->alphaVal);
    EXPECT_EQ(img->color.w, eye->alphaVal);
  });
  // Gives the first sample at or after the time asked for. If there is none it returns -1, which
  // no row would accept.
  auto at = [&](double when) {
    for (auto [t, a] : samples)
      if (t >= when - 1e-9) return a;
    return -1.f;
  };
  struct Case {
    double t;
    float alpha, tolerance;
  };
  // The title holds for 2.4 s, fades for 2.25 s to 4.65 s, turns at 4.67 s and is opaque at 6.92
  // s. Halfway down, at 3.525 s, the alpha is (1 + 0.1) / 2 = 0.55. Half a frame before 4.67 s
  // picks the sample at 280 / 60 = 4.667 s, the last one before the fade in.
  const Case cases[] = {
      {2.4 - 2 * kFrame, 1.f, 0.f},          // opaque until the fade out
      {2.4 + 2.25 / 2, 0.55f, 0.02f},        // half way down, linear
      {4.65 + 2 * kFrame, 0.1f, 1e-6f},      // down by 4.65 s
      {4.67 - kFrame / 2, 0.1f, 1e-6f},      // and held until the fade in
      {6.92 + 2 * kFrame, 1.f, 1e-6f},       // opaque again
  };
  for (const Case& c : cases) EXPECT_NEAR(at(c.t), c.alpha, c.tolerance) << "at " << c.t << " s";
  // The next pulse bottoms out 4.67 s after the first (each hand-over may wait out a frame).
  auto bottom = [&](double after) {
    for (auto [t, a] : samples)
      if (t > after && a <= 0.1f + 1e-6f) return t;
    return -1.0;
  };
  const double first = bottom(0.0);
  // Searching from 6.92 s skips the first low point, because the title is opaque again by then,
  // and so finds the second.
  EXPECT_NEAR(bottom(6.92) - first, 4.67, 3 * kFrame);
  EXPECT_NEAR(lowest, 0.1f, 1e-6f) << "never below a tenth";
  EXPECT_FLOAT_EQ(img->color.x, 0.2f);
  EXPECT_FLOAT_EQ(img->color.y, 0.4f);
  EXPECT_FLOAT_EQ(img->color.z, 0.6f);

  // A fade called from outside takes over the cycle rather than running beside it.
  eye->FadeOut();
  // The call comes near 10 s, during the second fade in, which began at about 9.34 s. Only the
  // fade in may be waiting afterwards; a leftover fade out would start a second cycle beside the
  // first.
  EXPECT_FALSE(eye->HasPendingCall("FadeOut"));
  EXPECT_TRUE(eye->HasPendingCall("FadeIn"));
}

// --- UpdateCoinCount

TEST_F(UiEffectsTest, CountersFollowTheirOwnTotalWithinOneFrame) {
  struct Case {
    const char* what;
    bool isDiamond;
    int coins, gems;  // after the change
    const char* shows;
  };
  // Both start at 250 coins and 7 gems.
  const Case cases[] = {
      {"coins: a rifle bought", false, 50, 7, "50"},
      {"coins: a reward", false, 1250, 7, "1250"},
      {"coins ignore gems", false, 250, 9, "250"},
      {"gems ignore coins", true, 50, 7, "7"},
      {"gems follow gems", true, 250, 12, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both totals go back to the start in each row, so the first check does not depend on what the
    // row before left.
    StaticVariables::iTotalCoins(250);
    StaticVariables::iTotalDiamond(7);
    UpdateCoinCount* counter = nullptr;
    eng::ui::Text* text = nullptr;
    Build([&] {
      SceneObject* go = eng::ui::CreateUIObject("Coins", &Canvas()->transform());
      text = go->AddComponent<eng::ui::Text>();
      counter = go->AddComponent<UpdateCoinCount>();
      counter->_CoinText = text;
      counter->isDiamond = c.isDiamond;
    });
    Frames(1);
    EXPECT_EQ(text->text, c.isDiamond ? "7" : "250");
    StaticVariables::iTotalCoins(c.coins);
    StaticVariables::iTotalDiamond(c.gems);
    Frames(1);
    EXPECT_EQ(text->text, c.shows);
    // The old counter is removed, and a frame given for it to go, before the next row builds
    // another one under the same name.
    eng::Destroy(&counter->sceneObject());
    Frames(1);
  }
}

TEST_F(UiEffectsTest, CounterTakesItsOwnTextOnAwakeAndShowsANegativeTotalAsStored) {
  // Capturing starts before Build, so a warning written while the counter wakes is counted too.
  eng::Log::Capture log;
  StaticVariables::iTotalCoins(-1);  // the value the counter starts from: it must still be written
  UpdateCoinCount* counter = nullptr;
  eng::ui::Text* text = nullptr;
  Build([&] {
    SceneObject* go = eng::ui::CreateUIObject("Coins", &Canvas()->transform());
    text = go->AddComponent<eng::ui::Text>();
    // A text the counter would not produce, so finding "-1" later proves that it wrote the value.
    text->text = "0000";
    // The _CoinText field is left unset, so the counter has to find the Text on its own object.
    counter = go->AddComponent<UpdateCoinCount>();
  });
  counter->OnAwake();
  EXPECT_EQ(counter->_CoinText, text);
  EXPECT_EQ(text->text, "-1");
  StaticVariables::iTotalCoins(-40);
  Frames(3);
  EXPECT_EQ(text->text, "-40");
  EXPECT_EQ(StaticVariables::iTotalCoins(), -40) << "the player's value is never rewritten";
  size_t warnings = 0;
  for (const eng::LogLine& l : log.lines())
    if (l.level == eng::LogLevel::Warning && l.text.find("UpdateCoinCount on Coins") != std::string::npos) ++warnings;
  // Two negative totals, a second OnAwake and several frames still give one warning in all, so a
  // bad value cannot flood the log.
  EXPECT_EQ(warnings, 1u);
  StaticVariables::iTotalCoins(30);
  Frames(1);
  EXPECT_EQ(text->text, "30");
}

TEST_F(UiEffectsTest, CounterWithoutATextSaysSoOnceAndLeavesTheMenuRunning) {
  eng::Log::Capture log;
  // The object has no Text and none is assigned, so the counter has nothing to write to.
  Build([&] { engine.CreateObject("Coins")->AddComponent<UpdateCoinCount>(); });
  Frames(2);
  // A changed total is what would make the counter write again, so this shows that the error is
  // not repeated and that the update does not crash.
  StaticVariables::iTotalCoins(80);
  Frames(2);
  size_t errors = 0;
  for (const eng::LogLine& l : log.lines())
    if (l.level == eng::LogLevel::Error && l.text.find("UpdateCoinCount on Coins: no text") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1u);
}

// --- UpdateMoregamesCount

TEST_F(UiEffectsTest, MoreGamesBadgeShowsOneToFourAnewOnEachActivation) {
  SceneObject* badge = nullptr;
  eng::ui::Text* text = nullptr;
  Build([&] {
    badge = eng::ui::CreateUIObject("MoreGamesCount", &Canvas()->transform());
    text = badge->AddComponent<eng::ui::Text>();
    badge->AddComponent<UpdateMoregamesCount>();
  });
  // The value from the first activation counts too, so 41 values are gathered in all.
  std::set<std::string> seen{text->text};
  for (int i = 0; i < 40; ++i) {
    badge->SetActive(false);
    badge->SetActive(true);
    seen.insert(text->text);
  }
  // Comparing whole sets also rejects a 0, a 5 or an empty text. If the four values are equally
  // likely, the chance that 41 draws miss one is about 3 in 100,000.
  EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3", "4"}));
}

// Stands in for the real bridge and answers with an empty string whatever button state it is asked
// about.
class SilentBridge : public ExternalInterfaceHandler {
 public:
  std::string getStringForPopUps(eBUTTON_CALL_STATE) override { return {}; }
};

TEST_F(UiEffectsTest, MoreGamesBadgeIsEmptyWhenTheBridgeGivesNothing) {
  // Created before the badge, which asks the bridge as it is built. The assertion below makes sure
  // this one is the current instance, or the test would be reading some other bridge's answer.
  engine.CreateObject("Bridge")->AddComponent<SilentBridge>();
  ASSERT_NE(dynamic_cast<SilentBridge*>(ExternalInterfaceHandler::mInstance), nullptr);
  eng::ui::Text* text = nullptr;
  Build([&] {
    SceneObject* go = eng::ui::CreateUIObject("MoreGamesCount", &Canvas()->transform());
    text = go->AddComponent<eng::ui::Text>();
    // The badge starts with a visible number, so the empty text at the end proves that it was
    // overwritten and not just left blank.
    text->text = "9";
    go->AddComponent<UpdateMoregamesCount>()->_CountText = text;
  });
  EXPECT_EQ(text->text, "");
}

// --- RotateObject

TEST_F(UiEffectsTest, SpinnerTurnsItsDegreesPerSecondWhateverTheFrameStep) {
  struct Case {
    double dt;
    int frames;
  };
  // Both rows cover one second, as 60 steps of 1/60 s or 20 steps of 1/20 s, so the angle must
  // come out the same.
  for (const Case& c : {Case{1.0 / 60, 60}, Case{1.0 / 20, 20}}) {
    SCOPED_TRACE(c.frames);
    RotateObject* spin = nullptr;
    Build([&] {
      spin = engine.CreateObject("Loading")->AddComponent<RotateObject>();
      spin->RotationVal = {0.f, 0.f, -180.f};
      // The sensitivity scales the speed: -180 degrees a second times 0.25 is -45 degrees in one
      // second.
      spin->_fSensitivity = 0.25f;
    });
    engine.Step(c.dt);  // started; turns from the next frame on
    const float before = spin->transform().localEulerAngles().z;
    for (int i = 0; i < c.frames; ++i) engine.Step(c.dt);
    // An angle read back may come as 315 instead of -45, so the difference is wrapped before it is
    // compared.
    EXPECT_NEAR(eng::WrapAngle(spin->transform().localEulerAngles().z - before), -45.f, 0.01f);
    eng::Destroy(&spin->sceneObject());
    engine.Step(c.dt);
  }
}

// --- MaskTest

TEST_F(UiEffectsTest, MaskTestPlaysLayerOneAtFullWeightFromTheFirstFrame) {
  auto def = std::make_shared<eng::AnimGraphDef>();
  eng::GraphLayer base, mask;
  base.name = "Base";
  mask.name = "Mask";
  // The layer starts at no weight, so the 1 seen later can only come from MaskTest.
  mask.weight = 0.f;
  def->layers = {base, mask};
  eng::AnimGraph* graph = nullptr;
  Build([&] {
    SceneObject* go = engine.CreateObject("Soldier");
    graph = go->AddComponent<eng::AnimGraph>();
    graph->controller = def;
    go->AddComponent<MaskTest>();
  });
  // No frame has run yet: the weight changes on the first frame, not while the object is built.
  EXPECT_EQ(graph->LayerBlend(1), 0.f);
  Frames(1);
  EXPECT_EQ(graph->LayerBlend(1), 1.f);
  EXPECT_EQ(graph->LayerBlend(0), 1.f);

  eng::Log::Capture log;
  // An object without an AnimGraph must log an error naming itself and let the frame finish.
  Build([&] { engine.CreateObject("Plain")->AddComponent<MaskTest>(); });
  Frames(1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "MaskTest on Plain"));
}

// --- BackButtonScript

TEST_F(UiEffectsTest, BackButtonOutlivesASceneLoad) {
  // The scene's builder is empty, so whatever is left after the load has survived it and was not
  // made again.
  engine.RegisterScene("MenuScene", 1, [] {});
  // These references read as null once their object is destroyed, so they can be checked after the
  // load, when plain pointers could not.
  eng::Ref<SceneObject> back, other;
  Build([&] {
    SceneObject* go = engine.CreateObject("BackButton");
    go->AddComponent<BackButtonScript>();
    back = go;
    // The plain object is the control: it has to go, which proves that the load really cleared the
    // scene.
    other = engine.CreateObject("Page");
  });
  eng::SceneLoader::LoadScene("MenuScene");
  Frames(2);
  EXPECT_TRUE(back.get());
  EXPECT_FALSE(other.get());
  // The button must still work after the load, not only exist, so its operation is called by name
  // on the surviving component.
  EXPECT_TRUE(back->GetComponent<BackButtonScript>()->CallOperation("OnBackButtonClick"));
}

}  // namespace
