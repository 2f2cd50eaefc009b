// The main menu, the settings pop-up, the like page and the counters above them on windows from 4:3 to 21:9 and
// beyond: everything on screen, no control over another, buttons a thumb wide, texts of a
// readable size that fit their rectangles; and the other pages clear of the counters. Sizes outside 4:3..21:9 are letterboxed as the window
// does, so the game sees the screen FitAspect gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuSceneFixture.h"
#include "render/Window.h"
#include "support/LayoutWindows.h"
#include "scenes/MenuLook.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

using eng::SceneObject;
using eng::ui::Rect;

namespace {

// Measures the shared area on both axes: the nearer of the two far edges minus the farther of the
// two near edges. A gap gives a negative number and touching edges give zero. Both sides must
// exceed half a unit to count, so spans 0 to 100 and 99.6 to 200 share 0.4 and pass as separate.
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
  const float h = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
  return w > 0.5f && h > 0.5f;
}

// Allows half a unit past each edge for rounding: on a 1280 wide screen a right edge at 1280.4 is
// inside, one at 1281 is not.
bool Inside(const Rect& r, float w, float h) {
  return r.x >= -0.5f && r.y >= -0.5f && r.max().x <= w + 0.5f && r.max().y <= h + 0.5f;
}

// The walk starts at the object itself, so an object counts as within itself. Identity is
// compared, not the name.
bool IsWithin(const SceneObject* go, const SceneObject* ancestor) {
  for (const eng::Transform* t = &go->transform(); t; t = t->parent())
    if (&t->sceneObject() == ancestor) return true;
  return false;
}

bool IsControl(const SceneObject& go) {
  return go.GetComponent<eng::ui::Button>() || go.GetComponent<eng::ui::Slider>();
}

class MenuLayoutTest : public MenuSceneFixture {
 protected:
  // What a player reads or presses on a page: its buttons and sliders, and the texts that are not
  // a button's own caption.
  static void Collect(SceneObject& go, std::vector<SceneObject*>& out, bool inControl = false) {
    // An inactive object ends the descent, so nothing below a hidden page or box is collected.
    if (!go.activeInTree()) return;
    const bool control = IsControl(go);
    // A control nested in another control is still listed; only texts are dropped once a control
    // lies above them. Check measures those captions through their control instead.
    if (control || (!inControl && go.GetComponent<eng::ui::Text>())) out.push_back(&go);
    for (eng::Transform* k : go.transform().children()) Collect(k->sceneObject(), out, inControl || control);
  }

  // The rectangles are read as they stand, so the caller must set the screen size and run a frame
  // first. `scale` is the canvas factor for that same size.
  void Check(const std::vector<SceneObject*>& roots, const WindowSize& s, float scale) {
    const float W = float(s.screen.width), H = float(s.screen.height);
    std::vector<SceneObject*> items;
    for (SceneObject* r : roots) Collect(*r, items);
    // Keeps the loops below from passing on a hidden or nearly empty page. A failure here leaves
    // only Check; the calling test goes on to the next window.
    ASSERT_GT(items.size(), 3u);
    for (SceneObject* root : roots)
      for (auto* g : root->GetComponentsInChildren<eng::ui::Graphic>(false)) {
        // Objects with this exact name are exempt from the bounds test and may reach past the
        // screen.
        if (g->sceneObject().name == "Dim") continue;
        const Rect r = eng::ui::RectOf(g->sceneObject()).screenRect();
        EXPECT_TRUE(Inside(r, W, H)) << eng::ui::PathOf(g->sceneObject()) << " at " << r.x << "," << r.y << " "
                                     << r.width << "x" << r.height << " is off the " << W << "x" << H << " screen";
      }
    for (SceneObject* c : items) {
      const std::string path = eng::ui::PathOf(*c);
      const Rect r = eng::ui::RectOf(*c).screenRect();
      if (c->GetComponent<eng::ui::Button>()) {
        // Dividing by the scale turns screen size back into canvas units, those of kMinTouch: at
        // scale 0.5 a button 60 wide on screen counts as 120. Sliders are not held to this
        // minimum.
        EXPECT_GE(r.width / scale, scenes::menu::kMinTouch - 0.5f) << path;
        EXPECT_GE(r.height / scale, scenes::menu::kMinTouch - 0.5f) << path;
      }
      for (auto* t : c->GetComponentsInChildren<eng::ui::Text>(false)) {
        if (t->text.empty()) continue;
        EXPECT_GE(t->fontSize, 30) << eng::ui::PathOf(t->sceneObject());
        // The preferred sizes are compared with the local rectangle, not the screen one, so the
        // canvas scale does not enter into the fit.
        const Rect local = eng::ui::LocalRectOf(t->sceneObject());
        EXPECT_LE(t->preferredWidth(), local.width + 1.f) << eng::ui::PathOf(t->sceneObject()) << " \"" << t->text
                                                           << "\" does not fit its width";
        EXPECT_LE(t->preferredHeight(), local.height + 1.f) << eng::ui::PathOf(t->sceneObject()) << " \"" << t->text
                                                             << "\" does not fit its height";
      }
    }
    // Starting j after i compares each pair once and no item with itself.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        // A control lying inside another shares its area by design, so such pairs are skipped in
        // either direction.
        if (IsWithin(items[i], items[j]) || IsWithin(items[j], items[i])) continue;
        const Rect a = eng::ui::RectOf(*items[i]).screenRect(), b = eng::ui::RectOf(*items[j]).screenRect();
        EXPECT_FALSE(Overlap(a, b)) << eng::ui::PathOf(*items[i]) << " overlaps " << eng::ui::PathOf(*items[j]);
      }
  }
};

TEST_F(MenuLayoutTest, TheMainMenuAndTheSettingsHoldTheirLayoutOnEveryWindow) {
  StartOnMainMenu();
  // RunTo counts from the mark, so adding Elapsed() makes this a wait of 0.6 seconds from now.
  RunTo(Elapsed() + 0.6);  // the last pop-in settles
  SceneObject* canvas = Control("MenuCanvas");
  SceneObject* menuPage = Control("MenuCanvas/Menu");
  SceneObject* top = Control("MenuCanvas/Top");
  SceneObject* coins = Control("MenuCanvas/Top/Coins");
  SceneObject* gems = Control("MenuCanvas/Top/Gems");
  SceneObject* watch = Control("MenuCanvas/Top/WatchEarn");
  SceneObject* panel = Control("MenuCanvas/Settings/Panel");
  // These pointers are used on each page below, so the test stops here if one is missing.
  ASSERT_TRUE(canvas && menuPage && top && panel && coins && gems && watch);
  auto* ui = eng::ui::UISystem::Current();

  // The order matters: Settings is opened by a press on the main menu, so Menu has to be measured
  // first.
  for (const char* page : {"Menu", "Settings"}) {
    if (std::string(page) == "Settings") {
      Press("Settings");
      RunUntilState(eGameState::Settings);
      RunTo(Elapsed() + 0.6);
    }
    SceneObject* root = Control(std::string("MenuCanvas/") + page);
    for (const WindowSize& s : kLayoutWindows) {
      SCOPED_TRACE(std::string(page) + " " + std::to_string(s.width) + "x" + std::to_string(s.height));
      // Checks the window table against the engine's own letterboxing, so the sizes used from here
      // on are ones the game would really get.
      const eng::ContentArea got = eng::FitAspect(s.width, s.height, hooks.minAspect, hooks.maxAspect);
      ASSERT_EQ(got, s.screen) << "the screen of a " << s.width << "x" << s.height << " window";
      eng::Screen::SetSize(s.screen.width, s.screen.height);
      // The screen and the UI system are both given the size, then one frame runs so the layout
      // follows. Only after it are the scale factor and the rectangles read.
      ui->SetScreenSize({float(s.screen.width), float(s.screen.height)});
      Frames(1);
      const float scale = canvas->GetComponent<eng::ui::Canvas>()->scaleFactor();
      // Passing the counters along with the page puts both in one item list, so a page control
      // over a counter fails too.
      Check({root, top}, s, scale);
      // The pop-up's panel stays clear of the counters above it.
      if (std::string(page) == "Settings")
        for (SceneObject* box : {coins, gems, watch})
          EXPECT_FALSE(Overlap(eng::ui::RectOf(*panel).screenRect(), eng::ui::RectOf(*box).screenRect())) << box->name;
    }
  }

  // The like page over the main menu, below the counters.
  Press("Back");
  RunUntilState(eGameState::Menu);
  RunTo(Elapsed() + 1.0);
  // Pressed through the button component, not the fixture's Press, so the mark stays where it was.
  Control("MenuCanvas/Menu/Right/Like")->GetComponent<eng::ui::Button>()->Press();
  SceneObject* like = Control("MenuCanvas/LikePage");
  // No frame runs between the press and this check: the page must open at once.
  ASSERT_TRUE(like && like->activeInTree());
  for (const WindowSize& s : kLayoutWindows) {
    SCOPED_TRACE("LikePage " + std::to_string(s.width) + "x" + std::to_string(s.height));
    eng::Screen::SetSize(s.screen.width, s.screen.height);
    ui->SetScreenSize({float(s.screen.width), float(s.screen.height)});
    Frames(1);
    Check({like, top}, s, canvas->GetComponent<eng::ui::Canvas>()->scaleFactor());
    for (SceneObject* box : {coins, gems, watch})
      EXPECT_FALSE(Overlap(eng::ui::RectOf(*Control("MenuCanvas/LikePage/Panel")).screenRect(),
                           eng::ui::RectOf(*box).screenRect()))
          << box->name;
  }
  // Closing is also immediate, and it leaves the main menu uncovered for the Play press that
  // follows.
  Control("MenuCanvas/LikePage/Panel/Close")->GetComponent<eng::ui::Button>()->Press();
  EXPECT_FALSE(like->activeInTree());

  // The other pages under the counters keep clear of them (their own layout is their tests').
  Press("Play");
  RunUntilState(eGameState::Upgrades);
  RunTo(Elapsed() + 1.0);
  // Play is pressed twice on the way: from the main menu it leads to Upgrades, and from there to
  // LevelSelection.
  for (const char* page : {"Upgrades", "LevelSelection"}) {
    if (std::string(page) == "LevelSelection") {
      Press("Play");
      RunUntilState(eGameState::LevelSelection);
      RunTo(Elapsed() + 1.0);
    }
    // The page's items are gathered once, after it has settled, and reused for each window size;
    // hence the activeInTree test again before each comparison.
    std::vector<SceneObject*> pageItems, topItems;
    Collect(*Control(std::string("MenuCanvas/") + page), pageItems);
    ASSERT_FALSE(pageItems.empty()) << page;
    for (const WindowSize& s : kLayoutWindows) {
      SCOPED_TRACE(std::string(page) + " " + std::to_string(s.width) + "x" + std::to_string(s.height));
      eng::Screen::SetSize(s.screen.width, s.screen.height);
      ui->SetScreenSize({float(s.screen.width), float(s.screen.height)});
      Frames(1);
      // Rebuilt for each size, so a counter that is hidden on this page is left out of the
      // comparison.
      topItems.clear();
      for (SceneObject* box : {coins, gems, watch})
        if (box->activeInTree()) topItems.push_back(box);
      for (SceneObject* a : topItems)
        for (SceneObject* b : pageItems)
          if (b->activeInTree())
            EXPECT_FALSE(Overlap(eng::ui::RectOf(*a).screenRect(), eng::ui::RectOf(*b).screenRect()))
                << eng::ui::PathOf(*a) << " overlaps " << eng::ui::PathOf(*b);
    }
  }
}

}  // namespace
