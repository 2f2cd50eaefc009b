#pragma once
// A text label: TrueType glyphs laid out in the object's rectangle, wrapped at its width, aligned
// to one of nine anchors. Labels do not take presses unless raycastTarget is set (a label on a
// button passes the press to the button either way).
#include <memory>
#include <string>

#include "ui/Graphic.h"

namespace eng::ui {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
// Truncate drops lines below the rectangle (the first line always shows).
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  std::shared_ptr<Font> font;  // null: the default font
  int fontSize = 14;           // em size in canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.f;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // Best fit: the largest size from min to max at which the text fits the rectangle.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // Width of the widest line without wrapping; height of the lines as wrapped at the current width.
  float preferredWidth() const;
  float preferredHeight() const;
  Vec2 preferredSize() const { return {preferredWidth(), preferredHeight()}; }
  // The size drawn (fontSize, or the best fit).
  int appliedFontSize() const { return AppliedFontSize(rect()); }

  void OnPopulateMesh(GraphicMesh& out, const Rect& rect, float pixelsPerUnit) const override;

 private:
  const Font* ResolveFont() const;
  int AppliedFontSize(const Rect& r) const;
  bool Fits(const Font& f, int size, const Rect& r) const;
  void BuildGlyphs(const Font& f, const Rect& r, float pixelsPerUnit) const;

  // Glyph quads of the last drawing, reused while nothing that shapes them changes.
  struct Shape {
    std::string text;
    const Font* font = nullptr;
    int fontSize = 0, minSize = 0, maxSize = 0;
    bool bestFit = false;
    TextAnchor alignment{};
    float lineSpacing = 0, pixelsPerUnit = 0;
    HorizontalWrapMode horizontal{};
    VerticalWrapMode vertical{};
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Shape&) const = default;
  };
  Shape ShapeNow(const Font* f, const Rect& r, float pixelsPerUnit) const;
  mutable Shape shape_;
  mutable bool shaped_ = false;
  mutable std::vector<UIVertex> glyphs_;
  mutable std::shared_ptr<Texture2D> atlasTexture_;
};

}  // namespace eng::ui
