#include "scenes/MenuLook.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "state/GameStatics.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace scenes::menu {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

using SpriteKey = std::tuple<int, int, int, bool>;  // width, height, corner radius, edged
// Rounded rectangles by size: made once per size and shared by every page of the run.
std::map<SpriteKey, std::shared_ptr<ui::Sprite>> g_rounded =
    GameStatic(&g_rounded, "scenes::menu::g_rounded", {});

// A white rounded rectangle of w x h texels (tinted by the image colour), with soft edges; an
// edged one has a brighter rim and a faint top-to-bottom shade, so buttons read as raised.
std::shared_ptr<ui::Sprite> Rounded(int w, int h, int r, bool edged) {
  w = std::clamp(w, 4, 2048);
  h = std::clamp(h, 4, 2048);
  r = std::clamp(r, 1, std::min(w, h) / 2);
  auto& slot = g_rounded[{w, h, r, edged}];
  if (slot) return slot;
  // A plain one is white of some opacity: one byte a pixel is enough.
  std::vector<uint8_t> px(size_t(w) * h * (edged ? 4 : 1), 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float cx = std::clamp(x + 0.5f, float(r), float(w - r));
      const float cy = std::clamp(y + 0.5f, float(r), float(h - r));
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      // Distance to the edge, inwards; off the corners one of dx, dy is 0 and the root is exact.
      const float inside = (dx == 0.f || dy == 0.f) ? r - std::fabs(dx) - std::fabs(dy)
                                                    : r - std::sqrt(dx * dx + dy * dy);
      const uint8_t cover = uint8_t(std::clamp(inside, 0.f, 1.f) * 255.f);
      if (!edged) {
        px[size_t(y) * w + x] = cover;
      } else {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[3] = cover;
        // Rows run from the top: lighter at the top, darker towards the bottom, a light rim.
        const float shade = 1.f - 0.22f * (float(y) / float(h));
        const float rim = inside < 3.f ? 1.f : shade;
        p[0] = p[1] = p[2] = uint8_t(std::clamp(rim, 0.f, 1.f) * 255.f);
      }
    }
  slot = ui::Sprite::Create(edged ? std::make_shared<ui::Texture2D>(w, h, std::move(px))
                                  : ui::Texture2D::Coverage(w, h, std::move(px)));
  return slot;
}

}  // namespace

SceneObject* Child(const std::string& name, SceneObject& parent) { return ui::CreateUIObject(name, &parent.transform()); }

SceneObject* Page(const std::string& name, SceneObject& parent) {
  return ui::CreateFillingUIObject(name, &parent.transform());
}

SceneObject* Place(SceneObject* go, Vec2 anchor, Vec2 size, Vec2 pos) {
  ui::PlaceAtAnchor(ui::RectOf(*go), anchor, size, pos);
  return go;
}

ui::Image* AddImage(SceneObject* go, const Vec4& color, bool takesPresses) {
  auto* img = go->AddComponent<ui::Image>();
  img->color = color;
  img->raycastTarget = takesPresses;
  return img;
}

SceneObject* Panel(SceneObject& parent, const std::string& name, Vec2 size, Vec2 pos) {
  SceneObject* edge = Place(Child(name, parent), kCenter, size, pos);
  AddImage(edge, kPanelEdge, true)->sprite = Rounded(int(size.x), int(size.y), 26, false);
  SceneObject* fill = Place(Child("Fill", *edge), kCenter, size - Vec2(6.f), {0.f, 0.f});
  AddImage(fill, kPanel, false)->sprite = Rounded(int(size.x) - 6, int(size.y) - 6, 23, false);
  return edge;
}

SceneObject* Dim(SceneObject& page) {
  SceneObject* bg = Page("Dim", page);
  AddImage(bg, kDim, true);
  return bg;
}

ui::Text* Label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 size,
                Vec2 pos, int fontSize, const Vec4& color) {
  SceneObject* go = Place(Child(name, parent), anchor, size, pos);
  auto* t = go->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = ui::TextAnchor::MiddleCenter;
  t->color = color;
  return t;
}

SceneObject* Button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor,
                    Vec2 size, Vec2 pos, std::function<void()> onClick, const Vec4& color, int fontSize) {
  size = glm::max(size, Vec2(kMinTouch));
  SceneObject* go = Place(Child(name, parent), anchor, size, pos);
  AddImage(go, color, true)->sprite = Rounded(int(size.x), int(size.y), int(std::min(size.x, size.y) * 0.3f), true);
  go->AddComponent<ui::Button>()->onClick.AddListener(std::move(onClick));
  SceneObject* label = Page("Label", *go);
  auto* t = label->AddComponent<ui::Text>();
  t->text = caption;
  t->fontSize = fontSize;
  t->alignment = ui::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return go;
}

ui::Text* CaptionOf(SceneObject& button) {
  eng::Transform* label = button.transform().Find("Label");
  return label ? label->sceneObject().GetComponent<ui::Text>() : nullptr;
}

}  // namespace scenes::menu
