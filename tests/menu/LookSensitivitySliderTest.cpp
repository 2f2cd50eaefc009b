/*
 * Checks that a sensitivity slider and the stored look sensitivity agree in both directions. A
 * test sets the store or leaves its default, builds a slider bound to the hip or the scope
 * setting, and compares the slider, its text and the store. The store has to be set first, as the
 * slider picks its value up when it is built or shown again.
 */
#include "menu/LookSensitivitySlider.h"

#include "MenuFixture.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "state/LookSensitivity.h"
#include "ui/LayoutRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

class LookSensitivitySliderTest : public MenuFixture {
 protected:
  LookSensitivitySlider* Make(LookSensitivitySlider::Which which) {
    LookSensitivitySlider* s = nullptr;
    // The setting and the text are assigned inside the batch, before the component wakes and shows
    // its value.
    Build([&] {
      eng::SceneObject* go = eng::ui::CreateUIObject("Sensitivity");
      go->AddComponent<eng::ui::Slider>();
      s = go->AddComponent<LookSensitivitySlider>();
      s->which = which;
      s->valueText = eng::ui::CreateUIObject("Value", &go->transform())->AddComponent<eng::ui::Text>();
    });
    return s;
  }
};

TEST_F(LookSensitivitySliderTest, ShowsTheStoredValueAndStoresWhatThePlayerSets) {
  LookSensitivity::Scope(1.5f);
  LookSensitivitySlider* hip = Make(LookSensitivitySlider::Which::Hip);
  LookSensitivitySlider* scope = Make(LookSensitivitySlider::Which::Scope);
  EXPECT_FLOAT_EQ(hip->slider->value(), LookSensitivity::kHipDefault);
  EXPECT_EQ(hip->valueText->text, "1.00x");
  EXPECT_FLOAT_EQ(scope->slider->value(), 1.5f);
  EXPECT_EQ(scope->valueText->text, "1.50x");
  EXPECT_FLOAT_EQ(hip->slider->minValue(), LookSensitivity::kMin);
  EXPECT_FLOAT_EQ(hip->slider->maxValue(), LookSensitivity::kMax);

  // A drag lands between steps: the stored value is the shown one, in steps of 0.05.
  hip->slider->SetValue(2.013f);
  // 2.013 / 0.05 is 40.26, which rounds to 40 steps, or 2.00.
  EXPECT_FLOAT_EQ(LookSensitivity::Hip(), 2.f);
  EXPECT_EQ(hip->valueText->text, "2.00x");
  EXPECT_FLOAT_EQ(LookSensitivity::Scope(), 1.5f);

  // Shown again from the store each time the pop-up opens.
  LookSensitivity::Hip(0.5f);
  hip->sceneObject().SetActive(false);
  hip->sceneObject().SetActive(true);
  EXPECT_FLOAT_EQ(hip->slider->value(), 0.5f);
  EXPECT_EQ(hip->valueText->text, "0.50x");
}

TEST_F(LookSensitivitySliderTest, AStoredValueOutOfRangeShowsTheNearestAllowed) {
  // Written by key, past the Hip setter, to put a number above the maximum of 3 in the store.
  eng::Preferences::SetFloat(LookSensitivity::kHipKey, 40.f);
  LookSensitivitySlider* hip = Make(LookSensitivitySlider::Which::Hip);
  EXPECT_FLOAT_EQ(hip->slider->value(), LookSensitivity::kMax);
  EXPECT_EQ(hip->valueText->text, "3.00x");
}

}  // namespace
