/*
 * Checks the triangles an Image produces for partial fills, aspect fitting and sprite regions, by
 * looking at vertices and not at drawn pixels. The fixture keeps one image and one mesh; Build
 * refills that mesh from the image's current settings, and the helpers reduce it to bounds, an
 * area or a point test. Build returns a reference to the shared mesh, so what it returned earlier
 * changes with the next call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "ui/Texture.h"

namespace uitest {
namespace {

// The bounds start inside out, so the first vertex replaces both ends. For an empty mesh they stay
// that way, with min above max.
struct Extent {
  Vec2 min{1e9f}, max{-1e9f}, uvMin{1e9f}, uvMax{-1e9f};
};
Extent ExtentOf(const GraphicMesh& m) {
  Extent e;
  for (auto& v : m.vertices) {
    e.min = glm::min(e.min, v.pos);
    e.max = glm::max(e.max, v.pos);
    e.uvMin = glm::min(e.uvMin, v.uv);
    e.uvMax = glm::max(e.uvMax, v.uv);
  }
  return e;
}
// Reads the vertices three at a time as separate triangles and adds half the absolute cross
// product of two edges. The winding therefore does not matter, but overlapping triangles would
// count twice. A full 200 x 100 quad gives 2 x 10000 = 20000.
float Area(const GraphicMesh& m) {
  float a = 0;
  for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    Vec2 p = m.vertices[i].pos, q = m.vertices[i + 1].pos, r = m.vertices[i + 2].pos;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}
bool Covers(const GraphicMesh& m, Vec2 pt) {
  // The sign tells on which side of the line from a to b the point p lies; 0 means on the line.
  auto side = [](Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y); };
  for (size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
    Vec2 a = m.vertices[i].pos, b = m.vertices[i + 1].pos, c = m.vertices[i + 2].pos;
    float d1 = side(a, b, pt), d2 = side(b, c, pt), d3 = side(c, a, pt);
    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Inside a triangle the three signs agree, whichever way it winds. Mixed signs mean outside,
    // and a point on an edge counts as covered.
    if (!(neg && pos)) return true;
  }
  return false;
}

// A 200 x 100 image with a 4 x 2 texture.
class ImageFill : public UiTest {
 protected:
  Image* img = nullptr;
  GraphicMesh mesh;
  void SetUp() override {
    UiTest::SetUp();
    img = ImageAt("Bar", root(), {0, 0}, {200, 100});
    img->sprite = Sprite::Create(std::make_shared<Texture2D>(4, 2));
  }
  const GraphicMesh& Build() {
    mesh.Clear();
    img->Populate(mesh, 1.f);
    return mesh;
  }
};

TEST_F(ImageFill, LinearFillsClipTheRectangleAndItsTexture) {
  // The fill keeps the part next to its origin and cuts the texture by the same share. From the
  // left, 0.25 of 200 units keeps x from -100 to -50 and u from 0 to 0.25. From the bottom, 0.5
  // keeps y from -50 to 0, which is v from 0.5 to 1 because v runs down.
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Vec2 min, max, uvMin, uvMax;  // uv v runs down from the top row
  } cases[] = {
      {FillMethod::Horizontal, fill_origin::Left, 0.25f, {-100, -50}, {-50, 50}, {0, 0}, {0.25f, 1}},
      {FillMethod::Horizontal, fill_origin::Right, 0.25f, {50, -50}, {100, 50}, {0.75f, 0}, {1, 1}},
      {FillMethod::Vertical, fill_origin::Bottom, 0.5f, {-100, -50}, {100, 0}, {0, 0.5f}, {1, 1}},
      {FillMethod::Vertical, fill_origin::Top, 0.5f, {-100, 0}, {100, 50}, {0, 0}, {1, 0.5f}},
      {FillMethod::Horizontal, fill_origin::Left, 1.f, {-100, -50}, {100, 50}, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    Extent e = ExtentOf(Build());
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount);
    // A linear fill stays one quad of two triangles, also when it is full.
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(e.min, c.min);
    EXPECT_EQ(e.max, c.max);
    EXPECT_EQ(e.uvMin, c.uvMin);
    EXPECT_EQ(e.uvMax, c.uvMax);
  }
}

TEST_F(ImageFill, FillAmountStaysWithinZeroAndOne) {
  img->fillMethod = FillMethod::Horizontal;
  img->SetFillAmount(1.f);
  // The steps add up to 300 x 0.004 = 1.2, so the last ones would push the amount below 0 if it
  // were not held there.
  for (int i = 0; i < 300; ++i) img->SetFillAmount(img->fillAmount() - 0.004f);  // a countdown ring running out
  EXPECT_EQ(img->fillAmount(), 0.f);
  EXPECT_TRUE(Build().vertices.empty());
  img->SetFillAmount(7.f);
  EXPECT_EQ(img->fillAmount(), 1.f);
  // NaN compares false with everything, so it could slip through a plain range check; it has to
  // end as 0.
  img->SetFillAmount(std::nanf(""));
  EXPECT_EQ(img->fillAmount(), 0.f);
}

TEST_F(ImageFill, RadialFillCoversTheSweptShareOfTheRectangle) {
  img->fillMethod = FillMethod::Radial360;
  for (int origin = 0; origin < 4; ++origin)
    for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.75f, 0.999f}) {
      img->fillOrigin = origin;
      img->SetFillAmount(amount);
      // Every eighth of a turn reaches a corner or an edge middle, so the share is exact there.
      float expected = amount == 0.999f ? 0.999f : amount;
      // The sweep is measured by share of the rectangle, not by true angle. One eighth from the
      // top reaches the corner and cuts a triangle of 100 x 50 / 2 = 2500 out of 20000, which is
      // 0.125; a true 45 degrees would give 1250. Between those points the tolerance is wider.
      EXPECT_NEAR(Area(Build()) / (200 * 100), expected, amount == 0.999f ? 2e-3f : 1e-4f)
          << "origin " << origin << " amount " << amount;
    }
  // These amounts lie between two eighths, so the test asks for growth and not for an exact share.
  img->SetFillAmount(0.3f);
  float a3 = Area(Build());
  img->SetFillAmount(0.35f);
  EXPECT_GT(Area(Build()), a3);
}

TEST_F(ImageFill, RadialFillStartsAtItsOriginAndTurnsTheChosenWay) {
  img->fillMethod = FillMethod::Radial360;
  img->SetFillAmount(0.25f);
  // A quarter turn from an edge middle fills exactly one quadrant. inside is the centre of that
  // quadrant, outside the centre of the one a turn the other way would fill.
  struct Case {
    int origin;
    bool clockwise;
    Vec2 inside, outside;  // quadrant centres of the 200 x 100 rectangle
  } cases[] = {
      {fill_origin::RadialBottom, true, {-50, -25}, {50, -25}},  // 6 to 9 o'clock
      {fill_origin::RadialBottom, false, {50, -25}, {-50, -25}},
      {fill_origin::RadialTop, true, {50, 25}, {-50, 25}},       // 12 to 3 o'clock
      {fill_origin::RadialRight, true, {50, -25}, {50, 25}},     // 3 to 6 o'clock
      {fill_origin::RadialLeft, false, {-50, -25}, {-50, 25}},   // 9 to 6 o'clock
  };
  for (const auto& c : cases) {
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    Build();
    EXPECT_TRUE(Covers(mesh, c.inside)) << c.origin << (c.clockwise ? " cw" : " ccw");
    EXPECT_FALSE(Covers(mesh, c.outside)) << c.origin << (c.clockwise ? " cw" : " ccw");
  }
}

TEST_F(ImageFill, PreserveAspectFitsTheSpriteByThePivot) {
  LayoutRect* rt = img->GetComponent<LayoutRect>();
  rt->sizeDelta = {100, 100};
  // A 2:1 picture in a 100 x 100 rectangle is limited by the width and becomes 100 x 50, so the
  // spare 50 units of height are shared out by the pivot.
  img->sprite = Sprite::Create(std::make_shared<Texture2D>(200, 100));
  img->preserveAspect = true;
  Extent e = ExtentOf(Build());
  EXPECT_EQ(e.min, Vec2(-50, -25));
  EXPECT_EQ(e.max, Vec2(50, 25));
  rt->pivot = {0.5f, 0.f};
  // Positions count from the pivot, so the rectangle now spans y from 0 to 100 and the picture
  // takes 0 to 50.
  e = ExtentOf(Build());
  EXPECT_EQ(e.min, Vec2(-50, 0)) << "a bottom pivot keeps the picture at the bottom";
}

TEST_F(ImageFill, SpriteRegionsMapToTheirTextureCoordinates) {
  auto tex = std::make_shared<Texture2D>(100, 50);
  auto s = Sprite::Create(tex, {10, 0, 40, 25});  // lower-left part, origin at the bottom
  // uvMin belongs to the lower-left corner of the region, so its v is the larger one: u runs from
  // 10/100 to 50/100, and v from 1 at the bottom to 1 - 25/50 = 0.5 at the top.
  EXPECT_EQ(s->uvMin(), Vec2(0.1f, 1.f));
  EXPECT_EQ(s->uvMax(), Vec2(0.5f, 0.5f));
}

}  // namespace
}  // namespace uitest
