/*
 * Measures Text without putting anything on a screen: by its preferred size, and by the mesh that
 * Populate fills. Vertex positions are relative to the centre of the label's rectangle, so a 400 x
 * 200 box reaches from -200 to 200 and from -100 to 100. The later tests go below Text to the font
 * atlases it samples, down to the pixels a renderer receives. Properties are changed between
 * measurements on the same label, so each result must follow the current settings.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Font.h"
#include "render/NullRenderer.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace uitest {
namespace {

class TextTest : public UiTest {
 protected:
  Text* MakeText(const std::string& s, int size, Vec2 box = {400, 200}) {
    auto* t = Box("Label", root(), {0, 0}, box)->sceneObject().AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    return t;
  }
  // Starts inside out, so the first vertex sets both corners. If nothing is drawn, min stays above
  // max and quads is 0.
  struct Bounds {
    Vec2 min{1e9f}, max{-1e9f};
    size_t quads = 0;
  };
  Bounds Drawn(const Text& t) {
    GraphicMesh m;
    t.Populate(m, 1.f);
    Bounds b;
    for (auto& v : m.vertices) {
      b.min = glm::min(b.min, v.pos);
      b.max = glm::max(b.max, v.pos);
    }
    // Each glyph is a quad of two triangles, six vertices in all.
    b.quads = m.vertices.size() / 6;
    return b;
  }
};

TEST_F(TextTest, DefaultFontIsAvailable) { ASSERT_NE(Font::Default(), nullptr); }

TEST_F(TextTest, PreferredSizeGrowsWithTheTextAndTheFontSize) {
  Text* t = MakeText("Mission: 3", 30);
  Vec2 base = t->preferredSize();
  EXPECT_GT(base.x, 0);
  t->text = "Mission: 3 Completed..!!";
  // 24 characters against 10; the factor stays well under 2.4 because letters differ in width.
  EXPECT_GT(t->preferredWidth(), base.x * 1.8f) << "longer text is wider";
  EXPECT_FLOAT_EQ(t->preferredHeight(), base.y) << "on one line still";
  t->text = "Mission: 3";
  t->fontSize = 60;
  EXPECT_NEAR(t->preferredWidth(), base.x * 2, 1.f);
  EXPECT_NEAR(t->preferredHeight(), base.y * 2, 1e-3f) << "bigger size is taller";
  t->text = "Mission: 3\nsecond line";
  // Twice the font size and two lines instead of one: 2 * 2 = 4 times the first height.
  EXPECT_NEAR(t->preferredHeight(), base.y * 4, 1e-3f);
}

TEST_F(TextTest, WrapsAtTheRectangleWidth) {
  Text* t = MakeText("Kill the target without alerting the guards", 30, {200, 400});
  float line = Font::Default()->LineHeight(30);
  EXPECT_GE(t->preferredHeight(), 3 * line);
  Bounds b = Drawn(*t);
  EXPECT_LE(b.max.x - b.min.x, 200.5f);
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  // Without wrapping the sentence takes a single line, which runs past twice the width of the box.
  EXPECT_FLOAT_EQ(t->preferredHeight(), line);
  EXPECT_GT(Drawn(*t).max.x - Drawn(*t).min.x, 400);
  // A single word longer than the line breaks inside the word.
  t->horizontalOverflow = HorizontalWrapMode::Wrap;
  t->text = "Supercalifragilisticexpialidocious";
  // The box is 200 px wide around x = 0, so its right edge is at 100.
  EXPECT_LE(Drawn(*t).max.x, 100.5f);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRectangle) {
  Text* t = MakeText("Hi", 40, {400, 200});
  struct Case {
    TextAnchor a;
    int column, row;  // -1 low edge, 0 centre, 1 high edge
  } cases[] = {
      {TextAnchor::UpperLeft, -1, 1},  {TextAnchor::UpperCenter, 0, 1},  {TextAnchor::UpperRight, 1, 1},
      {TextAnchor::MiddleLeft, -1, 0}, {TextAnchor::MiddleCenter, 0, 0}, {TextAnchor::LowerRight, 1, -1},
  };
  for (const auto& c : cases) {
    t->alignment = c.a;
    Bounds b = Drawn(*t);
    float cx = (b.min.x + b.max.x) / 2, cy = (b.min.y + b.max.y) / 2;
    SCOPED_TRACE(int(c.a));
    // Each edge case pins the side the block hugs; centred blocks sit near the middle.
    const float x = c.column < 0 ? b.min.x + 200 : c.column > 0 ? 200 - b.max.x : cx;
    // Like x, this is the gap between the block and the edge it should hug, or the offset of its
    // middle when centred. Zero is a perfect fit; the edges get a wider tolerance than the
    // centres.
    const float y = c.row > 0 ? 100 - b.max.y : c.row < 0 ? b.min.y + 100 : cy;
    EXPECT_NEAR(x, 0, c.column == 0 ? 4 : 10);
    EXPECT_NEAR(y, 0, c.row == 0 ? 12 : 15);
    EXPECT_GE(b.min.x, -200.5f);
    EXPECT_LE(b.max.x, 200.5f);
  }
}

TEST_F(TextTest, BestFitShrinksLongTextsOnly) {
  Text* t = MakeText("OK", 14, {300, 60});
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 10;
  t->resizeTextMaxSize = 40;
  // Best fit ignores the font size of 14 and takes the largest allowed size at which the text
  // fits.
  EXPECT_EQ(t->appliedFontSize(), 40);
  t->text = "Watch a video to continue the mission from here";
  int fitted = t->appliedFontSize();
  EXPECT_LT(fitted, 40);
  EXPECT_GE(fitted, 10);
  t->fontSize = fitted;
  // With best fit off, the height is measured at exactly the given size. The fitted size must fit
  // in 60 px and the next one must not, which proves it is the largest.
  t->resizeTextForBestFit = false;
  EXPECT_LE(t->preferredHeight(), 60.01f);
  t->fontSize = fitted + 1;
  EXPECT_GT(t->preferredHeight(), 60) << "one size up no longer fits";
}

TEST_F(TextTest, TruncateDropsLinesBelowTheRectangle) {
  Text* t = MakeText("a\nb\nc\nd\ne\nf", 20, {200, 50});
  Bounds b = Drawn(*t);
  // One letter a line makes quads equal to the lines drawn: two lines of size 20 fit in 50 px.
  EXPECT_EQ(b.quads, 2u);
  t->verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(Drawn(*t).quads, 6u);
}

TEST_F(TextTest, UnknownCharactersDrawAsQuestionMarks) {
  Text* t = MakeText("\xe6\xbc\xa2?", 20);  // a CJK character, then '?'
  GraphicMesh m;
  t->Populate(m, 1.f);
  // The three bytes are one UTF-8 character, so there are two quads, not four.
  ASSERT_EQ(m.vertices.size(), 12u);
  // Vertices 0 and 6 are the same corner of the two quads; equal coordinates mean both show the
  // same glyph.
  EXPECT_EQ(m.vertices[0].uv, m.vertices[6].uv);
}

TEST_F(TextTest, GlyphsAreBakedForTheCanvasScale) {
  auto font = Font::Default();
  Text* t = MakeText("Score", 20);
  GraphicMesh m;
  t->Populate(m, 1.5f);
  ASSERT_TRUE(m.texture);
  // Size 20 at scale 1.5 needs glyphs of 30 pixels, so the mesh must use that atlas and not the
  // one for 20.
  EXPECT_NE(font->Atlas(30), nullptr);
  EXPECT_EQ(font->Atlas(30)->texture, m.texture);
}

// Atlases are one byte of coverage a pixel, cut to the rows their glyphs reach; every glyph's
// corners stay inside the picture and over inked pixels, and a renderer without one-channel
// textures gets white of that opacity.
TEST_F(TextTest, AtlasesAreCoverageCutToTheirGlyphs) {
  auto font = Font::Default();
  ASSERT_TRUE(font);
  // From tiny to the largest size allowed, since the packing differs with the size.
  for (int px : {4, 17, 64, Font::kMaxPixelSize}) {
    SCOPED_TRACE(px);
    const FontAtlas* atlas = font->Atlas(px);
    ASSERT_TRUE(atlas && atlas->texture);
    const Texture2D& tex = *atlas->texture;
    ASSERT_TRUE(tex.coverage());
    ASSERT_EQ(tex.pixels().size(), size_t(tex.width()) * tex.height());
    EXPECT_LT(tex.height(), tex.width()) << "the unused rows are cut";
    float lowest = 1.f;
    // Includes characters beyond ASCII: 0xFF is a y with diaeresis and 0x2026 the ellipsis.
    for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t('|'), 0xFFu, 0x2026u}) {
      GlyphQuad q;
      ASSERT_TRUE(atlas->Glyph(c, &q));
      lowest = std::min(lowest, q.uvMin.y);
      for (Vec2 uv : {q.uvMin, q.uvMax}) {
        EXPECT_GE(uv.x, 0.f);
        EXPECT_LE(uv.x, 1.f);
        EXPECT_GE(uv.y, 0.f);
        EXPECT_LE(uv.y, 1.f);
      }
      int x0 = int(q.uvMin.x * tex.width()), x1 = int(q.uvMax.x * tex.width());
      // Rows are counted from uvMax.y to uvMin.y because uvMin.y is the larger of the two. Taken
      // the other way round, the loop would visit no pixel and ink would stay 0.
      int y0 = int(q.uvMax.y * tex.height()), y1 = int(q.uvMin.y * tex.height());
      uint8_t ink = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink = std::max(ink, tex.pixels()[size_t(y) * tex.width() + x]);
      EXPECT_GT(int(ink), 0) << "glyph " << c;
    }
  }
  NullRenderer r;
  r.keepPixels = true;
  auto cov = Texture2D::Coverage(2, 1, {0, 200});
  TextureHandle h = UploadTexture(r, *cov);
  ASSERT_TRUE(h);
  // Coverage 0 and 200 turn into the alpha of two white RGBA pixels.
  const std::vector<uint8_t> want = {255, 255, 255, 0, 255, 255, 255, 200};
  EXPECT_EQ(*r.TexturePixels(h), want);
}

}  // namespace
}  // namespace uitest
