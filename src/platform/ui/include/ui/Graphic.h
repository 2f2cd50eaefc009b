#pragma once
// Base of what a canvas draws (Image, Text). A graphic fills its object's rectangle; with
// raycastTarget it also takes presses there (presses go to the nearest handler on the object or
// its ancestors, see PointerEvents.h).
#include <memory>
#include <vector>

#include "ui/UIComponent.h"
#include "core/Math.h"
#include "ui/LayoutRect.h"

namespace eng::ui {

class Texture2D;

struct UIVertex {
  Vec2 pos;   // in the object's own space (canvas units)
  Vec2 uv;
  Vec4 color;
};

// Triangles of one graphic, all with one texture (none: plain colour).
struct GraphicMesh {
  std::vector<UIVertex> vertices;  // a triangle list
  std::shared_ptr<Texture2D> texture;

  void Clear() {
    vertices.clear();
    texture.reset();
  }
  void AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
  }
  // Corners lower left, upper left, upper right, lower right.
  void AddQuad(const UIVertex& ll, const UIVertex& ul, const UIVertex& ur, const UIVertex& lr) {
    AddTriangle(ll, ul, ur);
    AddTriangle(ll, ur, lr);
  }
};

class Graphic : public UIComponent {
 public:
  Graphic() : UIComponent(kGraphic) {}
  Vec4 color{1.f, 1.f, 1.f, 1.f};
  bool raycastTarget = true;

  // A multiplier set by a button or slider that targets this graphic (press and disabled tints).
  const Vec4& tint() const { return tint_; }
  void SetTint(const Vec4& t) { tint_ = t; }
  Vec4 drawColor() const { return color * tint_; }

  Rect rect() const { return LocalRectOf(sceneObject()); }
  // Appends the graphic's triangles in its own space. `pixelsPerUnit` is the canvas's scale,
  // which text uses to bake crisp glyphs.
  void Populate(GraphicMesh& out, float pixelsPerUnit) const { OnPopulateMesh(out, rect(), pixelsPerUnit); }
  // The same for a rectangle already known (the UISystem passes the one it laid out).
  virtual void OnPopulateMesh(GraphicMesh& out, const Rect& rect, float pixelsPerUnit) const = 0;

 private:
  Vec4 tint_{1.f, 1.f, 1.f, 1.f};
};

}  // namespace eng::ui
