#pragma once
// A row layout: places the object's active children left to right from the left padding with
// `spacing` between them, each at its own width and height, aligned vertically by childAlignment
// (upper, middle or lower). With fitContentWidth the object's own width becomes the row's width
// (what a scroll view's content needs). Layout runs with every UI layout pass and on
// LayoutRebuilder::RebuildLayoutNow.
#include "ui/UIComponent.h"
#include "ui/Text.h"

namespace eng::ui {

class LayoutRect;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalLayoutGroup : public UIComponent {
 public:
  HorizontalLayoutGroup() : UIComponent(kRowLayout) {}
  float spacing = 0;
  Padding padding;
  TextAnchor childAlignment = TextAnchor::MiddleLeft;  // only the vertical part is used
  bool fitContentWidth = false;

  // Positions the children now.
  void Apply();
};

class LayoutRebuilder {
 public:
  // Lays out the rectangle's whole canvas now (row layouts, positions of every object below, active
  // or not), so that world positions read right away are current.
  static void RebuildLayoutNow(LayoutRect* rect);
};

}  // namespace eng::ui
