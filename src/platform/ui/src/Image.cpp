/*
 * Turns an image into triangles: its rectangle, shrunk to the sprite's proportions when asked,
 * then cut down by the fill. OnPopulateMesh describes a straight fill as a part of the unit
 * square, and Quad::At maps a point of that square to position and texture coordinates together,
 * so a partial fill crops the picture and does not squeeze it.
 */
#include "ui/Image.h"

#include <algorithm>
#include <cmath>

#include "core/SceneObject.h"
#include "ui/Texture.h"

namespace eng::ui {

// Non-finite input becomes 0, so the fill comparisons work on a number from 0 to 1.
void Image::SetFillAmount(float v) { fillAmount_ = std::isfinite(v) ? Clamp01(v) : 0.f; }

namespace {

struct Quad {
  Rect r;
  Vec2 uv0, uv1;  // at the lower-left and upper-right corners
  Vec4 color;
  UIVertex At(Vec2 n) const { return {r.min() + n * r.size(), uv0 + n * (uv1 - uv0), color}; }
};

// The point of the square [-1, 1]^2's edge in direction `deg`.
Vec2 SquareEdge(float deg) {
  float a = deg * kDeg2Rad;
  Vec2 d(std::cos(a), std::sin(a));
  float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return d / m;
}

void RadialFill(const Quad& q, float amount, int origin, bool clockwise, GraphicMesh& out) {
  static const float kStart[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
  float start = kStart[std::clamp(origin, 0, 3)];
  float dir = clockwise ? -1.f : 1.f;
  float sweep = amount * 360.f;
  std::vector<float> turns{0.f};
  for (float corner : {45.f, 135.f, 225.f, 315.f}) {
    // How far into the sweep a corner lies; adding 720 keeps fmod's argument positive. A corner
    // inside the sweep needs its own vertex, or the triangle would cut it off. From the bottom,
    // clockwise, amount 0.25 sweeps 90 and meets the lower-left corner at 45, giving two
    // triangles.
    float u = std::fmod(dir * (corner - start) + 720.f, 360.f);
    if (u > 0.f && u < sweep) turns.push_back(u);
  }
  std::sort(turns.begin(), turns.end());
  turns.push_back(sweep);
  auto at = [&](float u) { return q.At((SquareEdge(start + dir * u) + Vec2(1.f)) * 0.5f); };
  UIVertex centre = q.At({0.5f, 0.5f});
  for (size_t i = 0; i + 1 < turns.size(); ++i) out.AddTriangle(centre, at(turns[i]), at(turns[i + 1]));
}

}  // namespace

void Image::OnPopulateMesh(GraphicMesh& out, const Rect& rect, float) const {
  // v runs down from the top row, so the lower-left corner has v = 1.
  Quad q{rect, {0.f, 1.f}, {1.f, 0.f}, drawColor()};
  if (q.r.width <= 0 || q.r.height <= 0) return;
  if (sprite && sprite->texture) {
    out.texture = sprite->texture;
    q.uv0 = sprite->uvMin();
    q.uv1 = sprite->uvMax();
    if (preserveAspect) {
      Vec2 pv(0.5f);
      if (auto* rt = GetComponent<LayoutRect>()) pv = rt->pivot;
      // The pivot shares out the spare room: a sprite of aspect 2 in a 100 by 100 rectangle
      // becomes 100 by 50, raised by 25 at pivot y 0.5.
      float sr = sprite->aspect(), rr = q.r.width / q.r.height;
      if (sr > rr) {
        float h = q.r.width / sr;
        q.r.y += (q.r.height - h) * pv.y;
        q.r.height = h;
      } else {
        float w = q.r.height * sr;
        q.r.x += (q.r.width - w) * pv.x;
        q.r.width = w;
      }
    }
  }
  const float f = fillAmount_;
  Vec2 n0(0.f), n1(1.f);
  switch (fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      if (f <= 0.f) return;
      if (fillOrigin == fill_origin::Right)
        n0.x = 1.f - f;
      else
        n1.x = f;
      break;
    case FillMethod::Vertical:
      if (f <= 0.f) return;
      if (fillOrigin == fill_origin::Top)
        n0.y = 1.f - f;
      else
        n1.y = f;
      break;
    case FillMethod::Radial360:
      if (f <= 0.f) return;
      // A full turn needs no fan and uses the plain quad below.
      if (f < 1.f) {
        RadialFill(q, f, fillOrigin, fillClockwise, out);
        return;
      }
      break;
  }
  out.AddQuad(q.At(n0), q.At({n0.x, n1.y}), q.At(n1), q.At({n1.x, n0.y}));
}

}  // namespace eng::ui
