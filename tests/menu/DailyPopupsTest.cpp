// The daily gifts' pop-ups as the menu scene builds them: the bonus is evaluated with the scene,
// the pop-ups start closed, their buttons work through the UI's hit testing, and their layout
// holds from 16:9 to 21:9 (nothing overlaps, nothing leaves its panel or the screen, every text
// fits, every button is a thumb wide).
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "ads/AdManager.h"
#include "core/Calendar.h"
#include "core/ScriptCommands.h"
#include "core/SceneObject.h"
#include "menu/DailyBonusScript.h"
#include "menu/DailyBonusUIHandler.h"
#include "menu/Dailyrewardscript.h"
#include "menu/PopUpAnimationHandler.h"
#include "prefs/Preferences.h"
#include "scenes/MenuLook.h"
#include "scenes/MenuPages.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"
#include "ui/UiCommands.h"

namespace {

using eng::SceneObject;
using eng::ui::Rect;

// Builds the pop-ups with the menu scene's own functions and finds their parts by path, so
// renaming an object in the scene breaks these tests. `sent` collects the button names that the
// bonus pop-up passes to its callback, in order.
class DailyPopupsTest : public MenuFixture {
 protected:
  // Click looks its command up by name, so the UI's commands have to be registered before any test
  // body runs.
  DailyPopupsTest() { eng::ui::RegisterUiCommands(); }

  SceneObject* MakeCanvas() {
    SceneObject* c = eng::ui::CreateUIObject("MenuCanvas");
    c->AddComponent<eng::ui::Canvas>()->expand = true;
    return c;
  }
  // A press and release through the UI's hit testing; the failure's reason when it cannot be.
  std::string Click(const std::string& path) {
    eng::CommandResult r = eng::ScriptCommands::Find("click")->handler({path});
    if (!r.ok) return r.error;
    // A press and its release take several frames. The loop ends as soon as the command says it is
    // done, and after 30 frames at the latest, so a press that never finishes can't hang the test.
    for (int i = 0; i < 30 && r.untilDone && !r.untilDone(); ++i) Frames(1);
    return "";
  }
  static SceneObject& Find(const std::string& path) {
    // The search takes in inactive objects as well; the tests ask for closed pop-ups and for
    // hidden markers.
    SceneObject* go = eng::Engine::Get().FindByName(path, true);
    EXPECT_NE(go, nullptr) << path;
    return *go;
  }
  static Rect ScreenRect(const std::string& path) { return eng::ui::RectOf(Find(path)).screenRect(); }

  std::vector<std::string> sent;
};

// The comparisons are strict, so rectangles that only touch are apart: one from 0 to 100 and one
// starting at 100 don't overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(const Rect& inner, const Rect& outer) {
  // Half a pixel of slack for the rounding of scaled layouts: an edge 0.4 outside still passes,
  // one 0.6 outside doesn't.
  const float e = 0.5f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
         inner.y + inner.height <= outer.y + outer.height + e;
}

// Every pair of `paths` apart, each inside `within`, each text fitting its rectangle.
void CheckLayout(const std::vector<std::string>& paths, const std::string& within, const Rect& screen) {
  const Rect outer = eng::ui::RectOf(*eng::Engine::Get().FindByName(within, true)).screenRect();
  EXPECT_TRUE(Inside(outer, screen)) << within;
  for (size_t i = 0; i < paths.size(); ++i) {
    const Rect a = eng::ui::RectOf(*eng::Engine::Get().FindByName(paths[i], true)).screenRect();
    EXPECT_TRUE(Inside(a, outer)) << paths[i] << " leaves " << within;
    // Starting after `i` compares each pair once and no part with itself; 17 parts make 136 pairs.
    for (size_t j = i + 1; j < paths.size(); ++j)
      EXPECT_FALSE(Overlap(a, eng::ui::RectOf(*eng::Engine::Get().FindByName(paths[j], true)).screenRect()))
          << paths[i] << " and " << paths[j];
  }
}

void CheckTextsAndButtons(SceneObject& page, float scale) {
  for (auto* t : page.GetComponentsInChildren<eng::ui::Text>(true)) {
    if (t->text.empty()) continue;
    // A text is measured in its own units, so it is held against the unscaled rectangle. The
    // buttons below are measured in screen pixels instead.
    const Rect r = eng::ui::RectOf(t->sceneObject()).rect();
    EXPECT_LE(t->preferredWidth(), r.width + 0.5f) << eng::ui::PathOf(t->sceneObject()) << ": " << t->text;
    EXPECT_LE(t->preferredHeight(), r.height + 0.5f) << eng::ui::PathOf(t->sceneObject()) << ": " << t->text;
  }
  for (auto* b : page.GetComponentsInChildren<eng::ui::Button>(true)) {
    const Rect r = eng::ui::RectOf(b->sceneObject()).screenRect();
    // The shorter side decides, so a wide but flat button fails. kMinTouch is in canvas units, and
    // the canvas's scale turns it into pixels for the present screen.
    EXPECT_GE(std::min(r.width, r.height), scenes::menu::kMinTouch * scale - 0.5f) << eng::ui::PathOf(b->sceneObject());
  }
}

struct ScreenSize {
  float w, h;
};
// 1280x720 and 1920x1080 are 16:9, 1680x720 and 2520x1080 are 21:9, and 2400x1080 lies between
// them at 20:9. The two heights also give the canvas different sizes to scale to.
const ScreenSize kScreens[] = {{1280, 720}, {1920, 1080}, {1680, 720}, {2520, 1080}, {2400, 1080}};

TEST_F(DailyPopupsTest, TheBonusIsEvaluatedWithTheSceneBeforeAnyFrameAndThePopupStartsClosed) {
  // Set ahead of the build, which evaluates the bonus. No frame runs in this test, so all that is
  // checked below is the work of the build alone.
  eng::Calendar::Set(eng::Calendar::Join({2026, 12, 24, 17, 0, 0}));
  SceneObject* popup = nullptr;
  Build([&] { popup = scenes::BuildDailyBonusPopup(*MakeCanvas(), [&](const std::string& n) { sent.push_back(n); }); });
  EXPECT_TRUE(DailyBonusScript::isDailyBonusAvaliable);
  EXPECT_EQ(eng::Preferences::GetString("CheckDailyBonus"), "12/24/2026 00:00:00");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(eng::ui::PathOf(*popup), "MenuCanvas/DailyBonus");
  // The bonus has been evaluated although its pop-up is closed, so the evaluation doesn't depend
  // on the pop-up being shown.
  EXPECT_FALSE(popup->selfActive());
  auto* anim = popup->GetComponent<PopUpAnimationHandler>();
  auto* view = popup->GetComponent<DailyBonusUIHandler>();
  ASSERT_TRUE(anim && view);
  EXPECT_NE(anim->obj_CenterFade, nullptr);
  EXPECT_EQ(anim->ScaleObjs.size(), 2u);
  EXPECT_EQ(view->_TodayButton.size(), 6u);
  EXPECT_NE(view->_ClaimBonusTimer, nullptr);
  // The cards must show the amounts of the table, where day 1 is at index 0; a price changed in
  // only one of the two places fails here.
  for (int d = 1; d <= 6; ++d)
    EXPECT_EQ(Find("MenuCanvas/DailyBonus/Panel/Days/Day" + std::to_string(d) + "/Body/Amount")
                  .GetComponent<eng::ui::Text>()
                  ->text,
              std::to_string(DailyBonusUIHandler::kDayAmounts[size_t(d - 1)]));
}

TEST_F(DailyPopupsTest, TheBonusPopupClaimsOnceAndClosesThroughTheMenusButtonName) {
  eng::Calendar::Set(eng::Calendar::Join({2026, 12, 24, 17, 0, 0}));
  SceneObject* popup = nullptr;
  Build([&] { popup = scenes::BuildDailyBonusPopup(*MakeCanvas(), [&](const std::string& n) { sent.push_back(n); }); });
  // As the menu's ShowDailyBonusPage opens it.
  popup->SetActive(true);
  auto* anim = popup->GetComponent<PopUpAnimationHandler>();
  anim->StartRoutine(anim->EntryAnimation(eGameState::Menu, 0.f));
  // One full second is counted within the 1.5 s, so the seven hours left at 17:00 show as
  // 06:59:59.
  Seconds(1.5);
  EXPECT_EQ(Find("MenuCanvas/DailyBonus/Panel/Timer").GetComponent<eng::ui::Text>()->text, "Bonus Ends in\n06:59:59");
  EXPECT_TRUE(Find("MenuCanvas/DailyBonus/Panel/Days/Day1/Today").selfActive());
  EXPECT_FALSE(Find("MenuCanvas/DailyBonus/Panel/Days/Day2/Today").selfActive());

  EXPECT_EQ(Click("MenuCanvas/DailyBonus/Panel/Close"), "");
  // Closing sends only the button's name. The callback here records it and hides nothing, so the
  // pop-up stays open for the presses that follow.
  EXPECT_EQ(sent, std::vector<std::string>{"DailyBonusClose"});
  EXPECT_EQ(StaticVariables::iTotalCoins(), 0);

  EXPECT_EQ(Click("MenuCanvas/DailyBonus/Panel/Claim"), "");
  EXPECT_EQ(StaticVariables::iTotalCoins(), 500);
  EXPECT_EQ(DailyBonusScript::i_DailyBonusClaimedState(), 1);
  // Claim pays and then sends the same name as the close button, so the menu closes the pop-up in
  // the same way for both.
  EXPECT_EQ(sent, (std::vector<std::string>{"DailyBonusClose", "DailyBonusClose"}));
  Frames(1);
  EXPECT_EQ(Find("MenuCanvas/DailyBonus/Panel/Timer").GetComponent<eng::ui::Text>()->text, "");
  // A second press while it closes pays nothing.
  EXPECT_EQ(Click("MenuCanvas/DailyBonus/Panel/Claim"), "");
  EXPECT_EQ(StaticVariables::iTotalCoins(), 500);
}

TEST_F(DailyPopupsTest, TheBonusPopupFitsEveryLandscapeScreen) {
  SceneObject* popup = nullptr;
  // No callback is given, as this test presses no button.
  Build([&] { popup = scenes::BuildDailyBonusPopup(*MakeCanvas(), {}); });
  popup->SetActive(true);
  Frames(1);
  auto* timer = popup->GetComponent<DailyBonusUIHandler>()->_ClaimBonusTimer;
  const std::string p = "MenuCanvas/DailyBonus/Panel/";
  for (const ScreenSize& s : kScreens) {
    SCOPED_TRACE(std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
    // The frame after the new size lets the layout follow it; the rectangles are read only after
    // that.
    services.ui->SetScreenSize({s.w, s.h});
    Frames(1);
    const Rect screen{0, 0, s.w, s.h};
    std::vector<std::string> parts = {p + "Title", p + "Subtitle", p + "Timer", p + "Claim", p + "Close"};
    // All six tags take part, though only one day is marked at a time, so no tag may cover a card
    // or another tag whichever day it is.
    for (int d = 1; d <= 6; ++d) {
      parts.push_back(p + "Days/Day" + std::to_string(d) + "/Body");
      parts.push_back(p + "Days/Day" + std::to_string(d) + "/Today/Tag");
    }
    CheckLayout(parts, "MenuCanvas/DailyBonus/Panel", screen);
    const float scale = Find("MenuCanvas").GetComponent<eng::ui::Canvas>()->scaleFactor();
    // The timer's rectangle has to hold both kinds of text: the long congratulation with a
    // four-digit amount, and the countdown on its two lines.
    for (const std::string& text : {DailyBonusUIHandler::CongratulationText(7500),
                                    DailyBonusUIHandler::CountdownText(std::chrono::hours(23))}) {
      // Written straight into the text and measured before another frame runs, so the view can't
      // replace it with its own.
      timer->text = text;
      CheckTextsAndButtons(*popup, scale);
    }
    for (int d = 1; d <= 6; ++d) {
      const std::string day = p + "Days/Day" + std::to_string(d);
      // The marker surrounds its own card, so it is left out of the overlap check and only has to
      // stay within the panel. The substr takes the slash off the end of `p` to get the panel's
      // path.
      EXPECT_TRUE(Inside(ScreenRect(day + "/Today"), ScreenRect(p.substr(0, p.size() - 1))));
      for (const char* part : {"/Body/Day", "/Body/Coin", "/Body/Amount"})
        EXPECT_TRUE(Inside(ScreenRect(day + part), ScreenRect(day + "/Body"))) << day << part;
    }
  }
}

TEST_F(DailyPopupsTest, TheRewardPopupStartsHiddenAndFitsEveryLandscapeScreen) {
  SceneObject* popup = nullptr;
  Build([&] { popup = scenes::BuildDailyRewardPopup(*MakeCanvas()); });
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(eng::ui::PathOf(*popup), "MenuCanvas/DailyReward");
  EXPECT_FALSE(popup->selfActive());
  // `Obj` has to be set by the build itself, as the pop-up is still inactive and no frame has run.
  ASSERT_EQ(Dailyrewardscript::Obj, popup->GetComponent<Dailyrewardscript>());
  EXPECT_EQ(Dailyrewardscript::Obj->Rewardpopuptypes.size(), 3u);
  EXPECT_EQ(Dailyrewardscript::Obj->Allclaimsbuttons.size(), 2u);

  // Everything shown at once, to see each variant against the buttons.
  popup->SetActive(true);
  for (SceneObject* go : Dailyrewardscript::Obj->Rewardpopuptypes) go->SetActive(true);
  for (SceneObject* go : Dailyrewardscript::Obj->Allclaimsbuttons) go->SetActive(true);
  for (const ScreenSize& s : kScreens) {
    SCOPED_TRACE(std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
    services.ui->SetScreenSize({s.w, s.h});
    Frames(1);
    for (int v = 1; v <= 3; ++v) {
      const std::string variant = "MenuCanvas/DailyReward/Variant" + std::to_string(v);
      // The two buttons belong to the pop-up and are shared by the variants, so they must fit
      // inside each variant and keep clear of its texts. The variants aren't compared with one
      // another.
      CheckLayout({variant + "/Title", variant + "/Coins", variant + "/Amount", variant + "/Line",
                   "MenuCanvas/DailyReward/Claim", "MenuCanvas/DailyReward/WatchVideo"},
                  variant, Rect{0, 0, s.w, s.h});
    }
    // The scale is read again for each screen, since it changes with the size and the least button
    // size depends on it.
    CheckTextsAndButtons(*popup, Find("MenuCanvas").GetComponent<eng::ui::Canvas>()->scaleFactor());
  }
}

TEST_F(DailyPopupsTest, TheRewardPopupsButtonsPayThroughTheUi) {
  {
    // The AdManager gets its own batch and a frame before the pop-up is built, so its `instance`
    // is ready for the call that opens the pop-up.
    eng::Engine::Batch batch(engine);
    engine.CreateObject("AdManager")->AddComponent<AdManager>();
  }
  Frames(1);
  SceneObject* popup = nullptr;
  Build([&] { popup = scenes::BuildDailyRewardPopup(*MakeCanvas()); });
  // A precondition: the rest of the test needs this switch on, so it stops here if the default is
  // off.
  ASSERT_TRUE(AdManager::instance->links.enableDailyrewardpopup);
  AdManager::instance->Opensessionbasedpopups();
  EXPECT_TRUE(popup->selfActive());
  // Click returns the reason when a button can't be pressed, so a text that isn't empty is the
  // expected result while the buttons are still hidden.
  EXPECT_NE(Click("MenuCanvas/DailyReward/Claim"), "") << "the buttons come 3 s later";
  // Half a second beyond the 3 s after which the buttons appear.
  Seconds(3.5);
  // Without an ad network the video is not watched: nothing changes.
  EXPECT_EQ(Click("MenuCanvas/DailyReward/WatchVideo"), "");
  EXPECT_EQ(StaticVariables::iTotalCoins(), 0);
  EXPECT_TRUE(popup->selfActive());
  // The plain claim pays 1000 and closes the pop-up, whereas the unwatched video left both the
  // coins and the pop-up as they were.
  EXPECT_EQ(Click("MenuCanvas/DailyReward/Claim"), "");
  EXPECT_EQ(StaticVariables::iTotalCoins(), 1000);
  EXPECT_FALSE(popup->selfActive());
}

}  // namespace
