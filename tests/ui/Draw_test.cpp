/*
 * Draws the UI into a recording renderer and checks the vertices, textures and clip rectangles it
 * was handed. A test places its images, calls DrawFrame and reads what was recorded for that one
 * frame. Layout counts y upwards from the bottom, while the drawn output counts it downwards from
 * the top, which is why the screen height of 720 appears in the expected numbers.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/ClipMask.h"
#include "ui/Text.h"
#include "ui/Texture.h"

namespace uitest {
namespace {

class Draw : public UiTest {
 protected:
  RecordingRenderer renderer;
  void DrawFrame() {
    // Only the submissions are cleared, so the renderer's created, updated and destroyed counts
    // add up over a whole test.
    renderer.submissions.clear();
    ui->Draw(renderer);
  }
  // Image in the lower-left corner of the canvas.
  Image* Corner(const std::string& name, SceneObject* parent, Vec4 color, Vec2 size = {100, 50}) {
    LayoutRect* r = Box(name, parent, {0, 0}, size, {0, 0});
    // The pivot moves to the lower-left corner and the position is set again after it, so the
    // rectangle starts exactly at the parent's corner.
    r->pivot = {0, 0};
    r->SetAnchoredPosition({0, 0});
    auto* img = r->sceneObject().AddComponent<Image>();
    img->color = color;
    return img;
  }
};

TEST_F(Draw, ConvertsToTopLeftPixelsInHierarchyAndCanvasOrder) {
  Image* back = Corner("Back", root(), {1, 0, 0, 1});
  Corner("Front", &back->sceneObject(), {0, 1, 0, 1}, {50, 20});
  Canvas* overlay = MakeCanvas("Overlay", 1);
  Corner("Top", &overlay->sceneObject(), {0, 0, 1, 1}, {10, 10});
  Canvas* under = MakeCanvas("Under", -1);
  Corner("Bottom", &under->sceneObject(), {1, 1, 1, 1}, {10, 10});
  DrawFrame();
  auto v = renderer.AllVertices();
  // Four images of six vertices each. The canvas made with -1 comes first and the one with 1 last;
  // within a canvas a parent comes before its child.
  ASSERT_EQ(v.size(), 24u);
  const Vec4 order[] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i * 6].color, order[i]) << i;
  float minY = 1e9f, maxY = -1e9f, maxX = -1e9f;
  // Vertices 6 to 11 are Back, 50 high at the bottom of the screen, so y runs from 720 - 50 = 670
  // to 720.
  for (int i = 6; i < 12; ++i) {
    minY = std::min(minY, v[i].pos.y);
    maxY = std::max(maxY, v[i].pos.y);
    maxX = std::max(maxX, v[i].pos.x);
  }
  EXPECT_EQ(minY, 670);
  EXPECT_EQ(maxY, 720);
  EXPECT_EQ(maxX, 100);
}

TEST_F(Draw, CanvasGroupAlphaMultipliesDownTheTree) {
  SceneObject* panel = CreateUIObject("Panel", &root()->transform());
  auto* outer = panel->AddComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  SceneObject* inner = CreateUIObject("Inner", &panel->transform());
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  innerGroup->alpha = 0.5f;
  Corner("Half", panel, {1, 1, 1, 0.8f});
  Corner("Quarter", inner, {1, 1, 1, 1});
  DrawFrame();
  auto v = renderer.AllVertices();
  ASSERT_EQ(v.size(), 12u);
  // Inner (and so Quarter) was created before Half: it draws first.
  EXPECT_NEAR(v[0].color.w, 0.25f, 1e-6f);
  // Half has alpha 0.8 of its own under one group of 0.5, which gives 0.4. Quarter is under two
  // groups: 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(v[6].color.w, 0.4f, 1e-6f);
  innerGroup->ignoreParentGroups = true;
  DrawFrame();
  EXPECT_NEAR(renderer.AllVertices()[0].color.w, 0.5f, 1e-6f);
  outer->alpha = 0;
  DrawFrame();
  EXPECT_EQ(renderer.AllVertices().size(), 6u) << "only the group that ignores its parent still shows";
}

TEST_F(Draw, HiddenThingsDrawNothing) {
  Image* img = Corner("Img", root(), {1, 1, 1, 1});
  struct Case {
    const char* name;
    std::function<void(bool)> hide;
  } cases[] = {
      {"inactive object", [&](bool h) { img->sceneObject().SetActive(!h); }},
      {"disabled image", [&](bool h) { img->SetEnabled(!h); }},
      {"inactive canvas", [&](bool h) { root()->SetActive(!h); }},
      {"disabled canvas", [&](bool h) { canvas->SetEnabled(!h); }},
      {"transparent colour", [&](bool h) { img->color.w = h ? 0.f : 1.f; }},
  };
  for (auto& c : cases) {
    c.hide(true);
    DrawFrame();
    EXPECT_TRUE(renderer.submissions.empty()) << c.name;
    c.hide(false);
    // Drawing again shows that the image came back, so the next case starts with something to
    // hide.
    DrawFrame();
    EXPECT_EQ(renderer.submissions.size(), 1u) << c.name;
  }
}

TEST_F(Draw, TexturesAreUploadedOnceUpdatedOnChangeAndFreedWhenDropped) {
  auto tex = std::make_shared<Texture2D>(8, 8);
  Image* img = Corner("Pic", root(), {1, 1, 1, 1});
  img->sprite = Sprite::Create(tex);
  for (int i = 0; i < 3; ++i) DrawFrame();
  EXPECT_EQ(renderer.created, 1);
  ASSERT_EQ(renderer.submissions.size(), 1u);
  EXPECT_EQ(renderer.submissions[0].texture.width, 8);
  tex->SetPixels(std::vector<uint8_t>(8 * 8 * 4, 0));
  DrawFrame();
  EXPECT_EQ(renderer.updated, 1);
  img->sprite.reset();
  // The sprite was made from the same shared texture, so both references have to go. The
  // renderer's texture must be freed at some point within the 130 draws that follow, not
  // necessarily at once.
  tex.reset();
  for (int i = 0; i < 130; ++i) DrawFrame();
  EXPECT_EQ(renderer.destroyed, 1);
  EXPECT_EQ(ui->lastDrawStats().textures, 0u);
}

TEST_F(Draw, ConsecutiveGraphicsOfOneTextureShareASubmission) {
  Corner("A", root(), {1, 1, 1, 1});
  Corner("B", root(), {1, 1, 1, 1});
  DrawFrame();
  EXPECT_EQ(renderer.submissions.size(), 1u);
  auto* label = Box("Label", root(), {0, 0}, {200, 50})->sceneObject().AddComponent<Text>();
  label->text = "Coins";
  Corner("C", root(), {1, 1, 1, 1});
  DrawFrame();
  // A and B together, then the label, then C. C cannot join A and B without being drawn below the
  // label.
  ASSERT_EQ(renderer.submissions.size(), 3u);
  EXPECT_TRUE(renderer.submissions[1].texture) << "the glyph atlas";
  EXPECT_EQ(ui->lastDrawStats().graphics, 4u);
}

TEST_F(Draw, MasksBecomeScissorRectsFromTheTopLeft) {
  LayoutRect* view = Box("View", root(), {0, 0}, {200, 100}, {0, 0});
  view->pivot = {0, 0};
  view->SetAnchoredPosition({10, 20});
  view->sceneObject().AddComponent<ClipMask>();
  Corner("Inside", &view->sceneObject(), {1, 1, 1, 1}, {500, 500});
  DrawFrame();
  ASSERT_EQ(renderer.submissions.size(), 1u);
  const ScissorRect& c = renderer.submissions[0].clip;
  EXPECT_EQ(c.x, 10);
  // The view's top edge is 20 + 100 = 120 above the bottom, which is 600 from the top.
  EXPECT_EQ(c.y, 720 - 120);
  EXPECT_EQ(c.w, 200);
  EXPECT_EQ(c.h, 100);
}

TEST_F(Draw, PressedButtonsDrawTinted) {
  int clicks = 0;
  Button* b = ButtonAt("Fire", root(), {0, 0}, {100, 100}, &clicks);
  b->GetComponent<Image>()->color = {1, 0.5f, 1, 1};
  ui->PointerDown(0, At({0, 0}));
  DrawFrame();
  EXPECT_EQ(renderer.AllVertices()[0].color, Vec4(1, 0.5f, 1, 1) * b->colors.pressed);
  ui->PointerUp(0, At({0, 0}));
}

TEST_F(Draw, LaysOutForTheRenderersScreen) {
  renderer.size = {1920, 1080};
  Corner("Img", root(), {1, 1, 1, 1});
  DrawFrame();
  EXPECT_EQ(ui->screenSize(), Vec2(1920, 1080));
  float maxX = 0;
  for (auto& v : renderer.AllVertices()) maxX = std::max(maxX, v.pos.x);
  // The width of 100 grows with the screen, by 1920 / 1280 = 1.5.
  EXPECT_EQ(maxX, 150);
}

}  // namespace
}  // namespace uitest
