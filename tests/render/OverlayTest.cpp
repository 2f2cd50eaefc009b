/*
 * Checks the overlay drawer hooks and the 2D submissions they make, using the null renderer's
 * record of the last frame instead of pixels. Drawers are registered first, frames are stepped
 * through the fixture, and the order of calls and submissions is read back afterwards.
 */
#include <cmath>
#include <algorithm>

#include "RenderFixture.h"
#include "core/Log.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

class OverlayTest : public RenderFixture {
 protected:
  // A one-triangle submission tagged by its first vertex's x.
  static void Tag(Renderer2D& r, float tag) {
    // The tag doubles as a position, which is how Tags can tell later which drawer made a
    // submission.
    Vertex2D v[3] = {{{tag, 0}, {0, 0}, Vec4(1)}, {{tag, 1}, {0, 0}, Vec4(1)}, {{tag + 1, 1}, {0, 0}, Vec4(1)}};
    r.SubmitTriangles(v, 3, {});
  }
  std::vector<float> Tags() const {
    std::vector<float> out;
    for (auto& s : renderer->lastSubmissions()) out.push_back(s.vertices[0].pos.x);
    return out;
  }
};

TEST_F(OverlayTest, DrawersRunByOrderThenByInsertionEveryFrame) {
  std::vector<int> calls;
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(1), Tag(r, 1); }, 5);
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(2), Tag(r, 2); }, -3);
  RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(3), Tag(r, 3); }, 5);
  int mid = RenderHooks::AddOverlayDrawer([&](Renderer2D& r) { calls.push_back(4), Tag(r, 4); }, 0);
  Frames();
  // Orders -3, 0, 5 and 5 run as 2, 4, 1, 3: the two drawers at 5 keep the order they were added
  // in.
  EXPECT_EQ(calls, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(Tags(), (std::vector<float>{2, 4, 1, 3}));
  calls.clear();
  RenderHooks::RemoveOverlayDrawer(mid);
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{2, 1, 3}));
}

TEST_F(OverlayTest, DrawersAddedOrRemovedWhileDrawingTakeEffectNextFrame) {
  std::vector<int> calls;
  int second = 0;
  bool added = false;
  // Holds second by reference: it is still 0 here and gets its real id below, before the first
  // frame runs.
  RenderHooks::AddOverlayDrawer(
      [&](Renderer2D&) {
        calls.push_back(1);
        // Without this guard each frame would add one more drawer.
        if (!added) {
          added = true;
          RenderHooks::AddOverlayDrawer([&](Renderer2D&) { calls.push_back(9); }, -50);
          RenderHooks::RemoveOverlayDrawer(second);
        }
      },
      0);
  second = RenderHooks::AddOverlayDrawer([&](Renderer2D&) { calls.push_back(2); }, 10);
  Frames();
  EXPECT_EQ(calls, (std::vector<int>{1}));  // the removed one is skipped at once, the new one waits
  calls.clear();
  Frames();
  // Order -50 puts the new drawer ahead of the one that added it.
  EXPECT_EQ(calls, (std::vector<int>{9, 1}));
}

TEST_F(OverlayTest, BadSubmissionsAreRefusedWithAMessage) {
  Log::Capture log;
  Vertex2D v[4] = {};
  // Four vertices are one triangle and one left over, so the whole submission is dropped.
  renderer->SubmitTriangles(v, 4, {});
  renderer->SubmitTriangles(v, 3, TextureHandle{77, 1, 1});
  std::vector<uint8_t> px(4 * 4, 255);
  TextureHandle t = renderer->CreateTexture(px.data(), 2, 2);
  renderer->SubmitTriangles(v, 3, t, ScissorRect{1, 2, 3, 4});
  Frames();
  ASSERT_EQ(renderer->lastSubmissions().size(), 1u);
  EXPECT_EQ(renderer->lastSubmissions()[0].texture, t);
  // The rectangle is x, y, width, height, so the 3 is its width.
  EXPECT_EQ(renderer->lastSubmissions()[0].clip.w, 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a whole number of triangles"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "texture 77 does not exist"));
  // Submissions last one frame.
  Frames();
  EXPECT_TRUE(renderer->lastSubmissions().empty());
  renderer->DestroyTexture(t);
  EXPECT_EQ(renderer->textureCount(), 0u);
  EXPECT_FALSE(renderer->CreateTexture(nullptr, 2, 2));
}

}  // namespace
