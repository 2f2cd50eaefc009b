// The mission's HUD and pages on windows from 4:3 to 21:9 and beyond: every control on screen and
// none lying over another of its page. Sizes outside 4:3..21:9 are letterboxed as the window
// does, so the game sees the screen FitAspect gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "input/Input.h"
#include "render/Window.h"
#include "support/LayoutWindows.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"

using eng::SceneObject;
using eng::ui::Rect;

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
  const float h = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
  return w > 0.5f && h > 0.5f;
}

bool Inside(const Rect& r, float w, float h) {
  return r.x >= -0.5f && r.y >= -0.5f && r.max().x <= w + 0.5f && r.max().y <= h + 0.5f;
}

class HudLayoutTest : public SceneFixture {
 protected:
  // The page's controls: its children that draw, but not its full-screen dimmer or its panel.
  std::vector<SceneObject*> Controls(SceneObject& page) {
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < page.transform().childCount(); ++i) {
      SceneObject& c = page.transform().GetChild(i)->sceneObject();
      if (!c.selfActive() || c.name == "Bg" || c.name == "Panel") continue;
      out.push_back(&c);
    }
    return out;
  }
  void Check(SceneObject& page, const WindowSize& s) {
    const float W = float(s.screen.width), H = float(s.screen.height);
    std::vector<SceneObject*> controls = Controls(page);
    ASSERT_FALSE(controls.empty()) << page.name;
    for (SceneObject* c : controls) {
      // The control and everything it draws (a slider's caption sits above it).
      for (auto* g : c->GetComponentsInChildren<eng::ui::Graphic>(false)) {
        const Rect r = eng::ui::RectOf(g->sceneObject()).screenRect();
        EXPECT_TRUE(Inside(r, W, H)) << page.name << "/" << c->name << " (" << g->sceneObject().name << ") at "
                                     << r.x << "," << r.y << " " << r.width << "x" << r.height << " is off the "
                                     << W << "x" << H << " screen";
      }
    }
    // The countdown ring lies on its own backing on purpose.
    auto layered = [](const std::string& a, const std::string& b) { return a + "Back" == b || b + "Back" == a; };
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        if (layered(controls[i]->name, controls[j]->name)) continue;
        const Rect a = eng::ui::RectOf(*controls[i]).screenRect(), b = eng::ui::RectOf(*controls[j]).screenRect();
        EXPECT_FALSE(Overlap(a, b)) << page.name << ": " << controls[i]->name << " overlaps " << controls[j]->name;
      }
  }
};

TEST_F(HudLayoutTest, EveryPageHoldsItsLayoutOnEveryWindow) {
  Play(19);  // head shots only: the hint shows under one of the longest task texts
  BeginMission();
  std::string why;
  SceneObject* canvas = eng::ui::FindControl("MissionCanvas", &why);
  ASSERT_NE(canvas, nullptr) << why;
  SceneObject* hud = eng::ui::FindControl("MissionCanvas/HUD", &why);
  ASSERT_NE(hud, nullptr) << why;
  ASSERT_TRUE(eng::ui::FindControl("MissionCanvas/HUD/HintText", &why)->selfActive());
  const char* pages[] = {"HUD", "Help", "TaskPopup", "Pause", "PreFail", "LF", "LC", "FreeBullets"};
  // The rifle-5 gift beside the complete page's panel is the widest page.
  eng::ui::FindControl("MissionCanvas/LC/GiftBox", &why);
  for (const WindowSize& s : kLayoutWindows) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const eng::ContentArea got = eng::FitAspect(s.width, s.height, hooks.minAspect, hooks.maxAspect);
    ASSERT_EQ(got, s.screen) << "the screen of a " << s.width << "x" << s.height << " window";
    eng::Screen::SetSize(s.screen.width, s.screen.height);
    for (const char* name : pages) {
      SceneObject* page = eng::ui::FindControl(std::string("MissionCanvas/") + name, &why);
      ASSERT_NE(page, nullptr) << why;
      const bool was = page->selfActive();
      page->SetActive(true);
      if (std::string(name) == "LC") page->transform().Find("GiftBox")->sceneObject().SetActive(true);
      Frames(1);
      Check(*page, s);
      page->SetActive(was);
    }
  }
}

}  // namespace
