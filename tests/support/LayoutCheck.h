#pragma once
// What a player must be able to read and press on a page at any window size: every picture on
// the screen, buttons at least `minTouch` reference pixels, texts of at least `minFont` that fit
// their rectangles, and no control or text over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SceneObject.h"
#include "ui/Button.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UiCommands.h"

namespace support {

inline bool Overlap(const eng::ui::Rect& a, const eng::ui::Rect& b) {
  const float w = std::min(a.max().x, b.max().x) - std::max(a.min().x, b.min().x);
  const float h = std::min(a.max().y, b.max().y) - std::max(a.min().y, b.min().y);
  return w > 0.5f && h > 0.5f;
}

inline bool IsWithin(const eng::SceneObject* go, const eng::SceneObject* ancestor) {
  for (const eng::Transform* t = &go->transform(); t; t = t->parent())
    if (&t->sceneObject() == ancestor) return true;
  return false;
}

// The buttons and sliders under `go`, and the texts that are not a control's own caption.
inline void CollectReadable(eng::SceneObject& go, std::vector<eng::SceneObject*>& out, bool inControl = false) {
  if (!go.activeInTree()) return;
  const bool control = go.GetComponent<eng::ui::Button>() || go.GetComponent<eng::ui::Slider>();
  if (control || (!inControl && go.GetComponent<eng::ui::Text>())) out.push_back(&go);
  for (eng::Transform* k : go.transform().children()) CollectReadable(k->sceneObject(), out, inControl || control);
}

// `scale` is the canvas's screen pixels per reference pixel; "Dim" pictures may cover the screen.
// Texts named in `mayWrap` (descriptions) need only fit their height.
inline void CheckReadable(const std::vector<eng::SceneObject*>& roots, float width, float height, float scale,
                          float minTouch, int minFont, const std::vector<std::string>& mayWrap = {}) {
  std::vector<eng::SceneObject*> items;
  for (eng::SceneObject* r : roots) CollectReadable(*r, items);
  ASSERT_FALSE(items.empty());
  for (eng::SceneObject* root : roots)
    for (auto* g : root->GetComponentsInChildren<eng::ui::Graphic>(false)) {
      if (g->sceneObject().name == "Dim") continue;
      const eng::ui::Rect r = eng::ui::RectOf(g->sceneObject()).screenRect();
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.max().x <= width + 0.5f && r.max().y <= height + 0.5f)
          << eng::ui::PathOf(g->sceneObject()) << " is off the " << width << "x" << height << " screen";
    }
  for (eng::SceneObject* c : items) {
    const eng::ui::Rect r = eng::ui::RectOf(*c).screenRect();
    if (c->GetComponent<eng::ui::Button>()) {
      EXPECT_GE(r.width / scale, minTouch - 0.5f) << eng::ui::PathOf(*c);
      EXPECT_GE(r.height / scale, minTouch - 0.5f) << eng::ui::PathOf(*c);
    }
    for (auto* t : c->GetComponentsInChildren<eng::ui::Text>(false)) {
      if (t->text.empty()) continue;
      const std::string path = eng::ui::PathOf(t->sceneObject());
      EXPECT_GE(t->fontSize, minFont) << path;
      const eng::ui::Rect local = eng::ui::LocalRectOf(t->sceneObject());
      if (std::find(mayWrap.begin(), mayWrap.end(), t->sceneObject().name) == mayWrap.end())
        EXPECT_LE(t->preferredWidth(), local.width + 1.f) << path << " \"" << t->text << "\" does not fit its width";
      EXPECT_LE(t->preferredHeight(), local.height + 1.f) << path << " \"" << t->text << "\" does not fit its height";
    }
  }
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (IsWithin(items[i], items[j]) || IsWithin(items[j], items[i])) continue;
      EXPECT_FALSE(Overlap(eng::ui::RectOf(*items[i]).screenRect(), eng::ui::RectOf(*items[j]).screenRect()))
          << eng::ui::PathOf(*items[i]) << " overlaps " << eng::ui::PathOf(*items[j]);
    }
}

}  // namespace support
