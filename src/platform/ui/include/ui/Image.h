#pragma once
// A coloured or textured rectangle, optionally filled part way: horizontal and vertical fills clip
// the rectangle (and its texture) from the origin edge; a radial fill sweeps a pie from the centre,
// starting at the origin edge's middle and turning clockwise (or not), in the rectangle's
// normalized square so that a quarter fill always ends at a corner.
#include <memory>

#include "ui/Graphic.h"

namespace eng::ui {

struct Sprite;

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// Fill origins. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
// Radial360: 0 bottom, 1 right, 2 top, 3 left.
namespace fill_origin {
inline constexpr int Left = 0, Right = 1;
inline constexpr int Bottom = 0, Top = 1;
inline constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
}  // namespace fill_origin

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;  // none: a plain colour
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Keeps the sprite's proportions inside the rectangle (placed by the pivot).
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);  // kept within 0..1

  void OnPopulateMesh(GraphicMesh& out, const Rect& rect, float pixelsPerUnit) const override;

 private:
  float fillAmount_ = 1.f;
};

}  // namespace eng::ui
