// The loading page: its two-second start, the bar and the percentage while the city loads, the
// dots, and the empty scene name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ads/LoadingPage.h"
#include "audio/AudioListener.h"
#include "core/BackgroundTask.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

constexpr double kDt = 1.0 / 60;

// Builds a small loading scene and a City scene that merely counts how often it is built, so a
// test can tell the frame in which the load completes.
class LoadingPageTest : public ::testing::Test {
 protected:
  LoadingPageTest() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    eng::AudioListener::Reset();
    engine.RegisterScene("LoadingScene", 2, [this] {
      eng::SceneObject* go = engine.CreateObject("Loader");
      page = go->AddComponent<LoadingPage>();
      page->_ProgressBarSlider = engine.CreateObject("Fill", &go->transform())->AddComponent<eng::ui::Image>();
      page->txt_LoadingPercentage = engine.CreateObject("Percentage", &go->transform())->AddComponent<eng::ui::Text>();
      page->txt_Loading = engine.CreateObject("Text", &go->transform())->AddComponent<eng::ui::Text>();
      page->txt_Loading->text = "Loading";
    });
    engine.RegisterScene("City", 3, [this] { ++cityBuilds; });
  }
  ~LoadingPageTest() override {
    eng::AudioListener::Reset();
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // The scene name is set before the loading scene opens, so the page finds it when it starts. A
  // failed ASSERT here leaves Open but not the calling test.
  void Open(const std::string& scene) {
    StaticVariables::str_SceneToLoad = scene;
    ASSERT_TRUE(engine.LoadScene("LoadingScene"));
    Frames(2);  // built at the end of the first frame, started in the second
    ASSERT_NE(page, nullptr);
  }

  eng::Engine engine;
  // Owned by the engine's scene and filled in by the scene builder. It dangles once City has
  // replaced the loading scene.
  LoadingPage* page = nullptr;
  int cityBuilds = 0;
};

TEST_F(LoadingPageTest, PercentageIsTheClampedBarTimesAHundredTruncated) {
  // The bar is the progress plus 0.1, held between 0 and 1. So 0.899 gives 0.999, which is 99.9
  // and is cut to 99, while -0.5 is held at 0.
  const std::pair<float, const char*> cases[] = {
      {0.f, "Loading Maps.....10 %"},  {0.3f, "Loading Maps.....40 %"},  {0.5f, "Loading Maps.....60 %"},
      {0.85f, "Loading Maps.....95 %"}, {0.899f, "Loading Maps.....99 %"}, {0.9f, "Loading Maps.....100 %"},
      {1.f, "Loading Maps.....100 %"},  {-0.5f, "Loading Maps.....0 %"},
  };
  for (auto [progress, text] : cases) EXPECT_EQ(LoadingPage::PercentageText(progress), text) << progress;
}

TEST_F(LoadingPageTest, DotsCycleEveryTenthOfASecond) {
  LoadingPage p;
  std::vector<std::string> seen;
  // Ten steps of 0.05 make five changes, one for each 0.1 second. The text runs through four
  // states, so the fifth is "Loading." again and length is back at 1.
  for (int i = 0; i < 10; ++i)
    if (p.AdvanceDots(0.05f)) seen.push_back(p._str);
  EXPECT_EQ(seen, (std::vector<std::string>{"Loading.", "Loading..", "Loading...", "Loading", "Loading."}));
  EXPECT_EQ(p.length, 1);
  EXPECT_FALSE(p.AdvanceDots(0.099f));
  EXPECT_TRUE(p.AdvanceDots(0.001f));
}

TEST_F(LoadingPageTest, WaitsTwoSecondsThenTheBarFollowsTheLoadUntilTheCityReplacesIt) {
  eng::AudioListener::SetVolume(1.f);
  Open("City");
  EXPECT_EQ(eng::AudioListener::volume(), 0.f);
  EXPECT_EQ(page->_ProgressBarSlider->fillAmount(), 0.f);
  EXPECT_EQ(page->txt_LoadingPercentage->text, "0 %");
  // About 118 frames, the two already stepped by Open being taken off, which stops just short of
  // the start of the load.
  Frames(int(LoadingPage::kStartDelay / kDt) - 2);
  EXPECT_EQ(page->_async, nullptr);
  EXPECT_EQ(page->txt_LoadingPercentage->text, "0 %");
  EXPECT_EQ(page->txt_Loading->text, "Loading") << "the dots wait for the load";

  std::set<float> fills;
  for (int i = 0; i < 120 && cityBuilds == 0; ++i) {
    Frames(1);
    // cityBuilds is tested first because page is no longer valid once the city has been built.
    if (cityBuilds == 0 && page->_async && page->_ProgressBarSlider->fillAmount() > 0.f) {
      const float fill = page->_ProgressBarSlider->fillAmount();
      fills.insert(fill);
      // The small addition keeps a product just under a whole number, a matter of float rounding,
      // from being cut to one percent less.
      EXPECT_EQ(page->txt_LoadingPercentage->text,
                "Loading Maps....." + std::to_string(int(fill * 100.f + 1e-4f)) + " %");
    }
  }
  EXPECT_EQ(cityBuilds, 1);
  EXPECT_EQ(engine.activeScene().name, "City");
  // The bar moved through values between empty and full on its way.
  EXPECT_GE(std::count_if(fills.begin(), fills.end(), [](float f) { return f > 0.1f && f < 1.f; }), 1);
}

TEST_F(LoadingPageTest, AnEmptySceneNameLoadsNothing) {
  Open("");
  // Five seconds, well past the two-second start, so a load that was merely delayed would have
  // shown itself.
  Frames(5 * 60);
  EXPECT_EQ(page->_async, nullptr);
  EXPECT_EQ(page->txt_LoadingPercentage->text, "0 %");
  EXPECT_EQ(engine.activeScene().name, "LoadingScene");
}

}  // namespace
