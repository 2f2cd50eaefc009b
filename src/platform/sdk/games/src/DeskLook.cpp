#include "DeskLook.h"

#include <algorithm>

#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"

namespace eng::sdk::look {

namespace {
SceneObject* Placed(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
  SceneObject* go = ui::CreateUIObject(name, &parent.transform());
  ui::PlaceAtAnchor(ui::RectOf(*go), anchor, size, pos);
  return go;
}
}  // namespace

SceneObject* Screen(SceneObject& host, const std::string& name, int order) {
  SceneObject* root = ui::CreateUIObject(name, &host.transform());
  auto* canvas = root->AddComponent<ui::Canvas>();
  canvas->expand = true;
  canvas->sortOrder = order;
  SceneObject* dim = ui::CreateFillingUIObject("Dim", &root->transform());
  auto* img = dim->AddComponent<ui::Image>();
  img->color = Vec4(0.f, 0.f, 0.f, 0.6f);
  img->raycastTarget = true;  // nothing under the dialog takes a press
  return root;
}

// The object's name matters: Show in Scorekeeper.cpp looks for "Panel" to hang the Close button on
// it.
SceneObject* Panel(SceneObject& parent, Vec2 size) {
  SceneObject* go = Placed(parent, "Panel", {0.5f, 0.5f}, size, {0.f, 0.f});
  auto* img = go->AddComponent<ui::Image>();
  img->color = kPanel;
  img->raycastTarget = true;
  return go;
}

SceneObject* Label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 size,
                   Vec2 pos, int fontSize, const Vec4& color, bool alignLeft) {
  SceneObject* go = Placed(parent, name, anchor, size, pos);
  auto* t = go->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = alignLeft ? ui::TextAnchor::MiddleLeft : ui::TextAnchor::MiddleCenter;
  // A label can lie over something pressable, so it must let the press through to what is behind
  // it.
  t->raycastTarget = false;
  return go;
}

SceneObject* Button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 size,
                    Vec2 pos, std::function<void()> onClick, const Vec4& color) {
  // Raises each side on its own to the touch minimum of 72: a 150 x 40 request becomes 150 x 72.
  size = glm::max(size, Vec2(kMinTouch));
  SceneObject* go = Placed(parent, name, anchor, size, pos);
  auto* img = go->AddComponent<ui::Image>();
  img->color = color;
  img->raycastTarget = true;
  go->AddComponent<ui::Button>()->onClick.AddListener(std::move(onClick));
  SceneObject* label = ui::CreateFillingUIObject("Label", &go->transform());
  auto* t = label->AddComponent<ui::Text>();
  t->text = caption;
  t->fontSize = 30;
  // Dark ink goes on kQuiet and white on other fills; the match is exact, so a slightly different
  // grey gets white.
  t->color = color == kQuiet ? kInk : Vec4(1.f);
  t->alignment = ui::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return go;
}

SceneObject* Box(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, const Vec4& color) {
  SceneObject* go = Placed(parent, name, anchor, size, pos);
  auto* img = go->AddComponent<ui::Image>();
  img->color = color;
  img->raycastTarget = false;
  return go;
}

}  // namespace eng::sdk::look
