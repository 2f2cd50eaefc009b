#pragma once
// The root of a UI tree, drawn over the 3D view. Only an active canvas (object active, component
// enabled) draws and takes pointer input.
//
// Scaling: with ScaleWithScreenSize (the default) the canvas is laid out in reference units
// (1280 x 720) and scaled to the screen by a factor blended, on a logarithmic scale, between the
// width ratio and the height ratio: matchWidthOrHeight 0 keeps the reference width, 1 the reference
// height, 0.5 (the default) splits the difference, so a 16:9 screen of any size shows exactly the
// reference layout and wider or taller screens grow the canvas on one side. With `expand` the
// scale is the smaller of the two ratios instead, so the canvas is never smaller than the
// reference in either direction: whatever fits 1280 x 720 fits any screen, which only adds room
// at the sides (wider) or above and below (narrower). ConstantPixelSize uses `constantScaleFactor`.
//
// Order: canvases draw by ascending sortOrder (creation order breaks ties); within a canvas, a
// parent draws before its children and earlier siblings before later ones. What draws last is on
// top and takes the press first. A canvas below another canvas is laid out as part of its parent.
#include <vector>

#include "ui/UIComponent.h"
#include "core/Math.h"

namespace eng::ui {

class Canvas : public UIComponent {
 public:
  Canvas() : UIComponent(kCanvas) {}
  enum class ScaleMode { ScaleWithScreenSize, ConstantPixelSize };

  int sortOrder = 0;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280.f, 720.f};
  float matchWidthOrHeight = 0.5f;
  bool expand = false;  // ScaleWithScreenSize: the smaller ratio, ignoring matchWidthOrHeight
  float constantScaleFactor = 1.f;

  // Screen pixels per canvas unit for the current screen.
  float scaleFactor() const;
  // The canvas's size in canvas units.
  Vec2 size() const;
  // No canvas above it.
  bool isRootCanvas() const;

  // Active canvases, in the order they became active.
  static const std::vector<Canvas*>& ActiveCanvases();
  // Lays out every canvas of the world, active or not, at once.
  static void LayOutAllCanvases();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
};

// The screen the UI is laid out for: the UISystem's, else the reference 1280 x 720.
Vec2 CurrentScreenSize();

}  // namespace eng::ui
