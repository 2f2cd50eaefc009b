/*
 * Checks which boxes a camera draws, how cameras are ordered and chosen as main, and how viewport
 * and world points convert. The tests build scenes with MakeCamera and MakeBox, run frames, then
 * read the renderer's record of the last frame through Drew, StatsOf or lastFrame(), so a scene
 * change shows there only after Frames(). Camera::main() and the conversions are asked directly
 * and need no frame. SuspendedTest covers what that record holds while nothing is drawn.
 */
#include <cmath>

#include "RenderFixture.h"
#include "core/Log.h"

using namespace eng;
using eng::test::RenderFixture;

namespace {

class CameraTest : public RenderFixture {};

// One box and whether the camera should draw it; spherical selects how the layer distance is
// measured, by straight-line distance instead of depth.
struct CullCase {
  const char* what;
  Vec3 position;
  int layer;
  float size;
  bool spherical;
  bool drawn;
};

// Camera at the origin looking along +Z, far plane 100, layer 25 drawn out to 10.
TEST_F(CameraTest, CullsByFrustumFarPlaneAndPerLayerDistance) {
  // The planar and spherical rows share one position: depth 8 passes a limit of 10, but the
  // distance is sqrt(49 + 64), about 10.6, and fails. At depth 8 the view is about 8.2 wide to
  // either side, so x = 7 is inside the frustum and only the distance rule decides.
  const CullCase cases[] = {
      {"ahead, near", {0, 0, 5}, 0, 1.f, false, true},
      {"ahead, far", {0, 0, 95}, 0, 1.f, false, true},
      {"beyond the far plane", {0, 0, 150}, 0, 1.f, false, false},
      {"behind", {0, 0, -5}, 0, 1.f, false, false},
      {"off to the side", {50, 0, 5}, 0, 1.f, false, false},
      {"above the view", {0, 30, 10}, 0, 1.f, false, false},
      {"culled layer within its distance", {0, 0, 8}, 25, 1.f, false, true},
      {"culled layer past its distance", {0, 0, 12}, 25, 1.f, false, false},
      {"big box reaching back inside its distance", {0, 0, 12}, 25, 6.f, false, true},
      {"layer with distance 0 uses the far plane", {0, 0, 60}, 26, 1.f, false, true},
      {"planar: depth 8 is inside 10", {7, 0, 8}, 25, 0.2f, false, true},
      {"spherical: 10.6 away is outside 10", {7, 0, 8}, 25, 0.2f, true, false},
      {"masked-out layer", {0, 0, 5}, 3, 1.f, false, false},
  };
  for (const CullCase& c : cases) {
    SCOPED_TRACE(c.what);
    Camera* cam = MakeCamera("cam");
    cam->layerCullDistances[25] = 10.f;
    cam->layerCullSpherical = c.spherical;
    // Clears only bit 3, so the layer 3 row is the one the mask rejects.
    cam->cullingMask = ~(1u << 3);
    MeshRenderer* r = MakeBox("box", c.position, c.layer, c.size);
    Frames();
    EXPECT_EQ(Drew(cam, r), c.drawn);
    EXPECT_EQ(StatsOf(cam).renderers, c.drawn ? 1 : 0);
    engine.Destroy(&cam->sceneObject());
    engine.Destroy(&r->sceneObject());
    // Destroyed objects go at the end of a frame; without this one the next case would still count
    // the old box.
    Frames();
  }
}

TEST_F(CameraTest, DisabledInactiveAndDestroyedRenderersAreNotDrawn) {
  Camera* cam = MakeCamera("cam");
  MeshRenderer* a = MakeBox("a", {0, 0, 5});
  MeshRenderer* b = MakeBox("b", {1, 0, 5});
  MeshRenderer* c = MakeBox("c", {-1, 0, 5});
  Frames();
  EXPECT_EQ(StatsOf(cam).renderers, 3);
  a->SetEnabled(false);
  b->sceneObject().SetActive(false);
  engine.Destroy(&c->sceneObject());
  // The disabled and the inactive box drop out of this frame at once, which leaves only c.
  Frames();
  // Destruction happens at the end of the frame, after it was drawn.
  EXPECT_EQ(StatsOf(cam).renderers, 1);
  Frames();
  EXPECT_EQ(StatsOf(cam).renderers, 0);
  a->SetEnabled(true);
  b->sceneObject().SetActive(true);
  Frames();
  // c is gone for good, so only a and b return.
  EXPECT_EQ(StatsOf(cam).renderers, 2);
  // A renderer without a mesh draws nothing and does not disturb the others.
  a->mesh = nullptr;
  Frames();
  EXPECT_EQ(StatsOf(cam).renderers, 1);
}

TEST_F(CameraTest, CamerasDrawInDepthOrderEqualDepthsInEnableOrder) {
  Camera* a = MakeCamera("a");
  a->depth = 5;
  Camera* b = MakeCamera("b");
  b->depth = -1;
  Camera* c = MakeCamera("c");
  c->depth = 2;
  Camera* d = MakeCamera("d");
  d->depth = 2;
  Camera* off = MakeCamera("off");
  // A disabled camera must be missing from the frame's list, not merely sorted last.
  off->SetEnabled(false);
  Frames();
  std::vector<std::string> order;
  for (auto& s : renderer->lastFrame().cameras) order.push_back(s.objectName);
  // The depths are a 5, b -1, c 2 and d 2, so b leads, a ends, and c precedes d because it was
  // enabled first.
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d", "a"}));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("plain");
  Camera* m1 = MakeCamera("m1", {}, {}, "MainCamera");
  Camera* m2 = MakeCamera("m2", {}, {}, "MainCamera");
  EXPECT_EQ(Camera::main(), m1);
  // No frame runs before the next check: the main camera must change as soon as the enabled state
  // does.
  m1->SetEnabled(false);
  EXPECT_EQ(Camera::main(), m2);
  m2->sceneObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  m1->SetEnabled(true);
  EXPECT_EQ(Camera::main(), m1);
  engine.Destroy(&m1->sceneObject());
  Frames();
  // m2 still carries the tag, but its object has been inactive since above, so nothing qualifies.
  EXPECT_EQ(Camera::main(), nullptr);
}

struct PoseCase {
  const char* what;
  Vec3 position;
  Vec3 euler;
  ViewportRect rect;
};

TEST_F(CameraTest, ViewportPointsRoundTrip) {
  const PoseCase poses[] = {
      {"identity", {0, 0, 0}, {0, 0, 0}, {}},
      {"turned and pitched", {3, 12, -4}, {20, 135, 0}, {}},
      {"rolled", {0, 1, 0}, {-10, 30, 25}, {}},
      {"in the right half of the screen", {0, 0, 0}, {0, 0, 0}, {0.5f, 0.f, 0.5f, 1.f}},
  };
  // The centre, two opposite corners and an uneven point, where swapped or mirrored axes would
  // show.
  const Vec2 viewports[] = {{0.5f, 0.5f}, {0, 0}, {1, 1}, {0.15f, 0.8f}};
  for (const PoseCase& p : poses) {
    SCOPED_TRACE(p.what);
    Camera* cam = MakeCamera("cam", p.position, p.euler);
    cam->rect = p.rect;
    for (Vec2 v : viewports)
      for (float d : {1.f, 25.f, 90.f}) {
        // The third component is the depth along the view axis, going in and coming out.
        Vec3 back = cam->WorldToViewportPoint(cam->ViewportToWorldPoint(Vec3(v, d)));
        EXPECT_NEAR(back.x, v.x, 1e-4f);
        EXPECT_NEAR(back.y, v.y, 1e-4f);
        EXPECT_NEAR(back.z, d, 1e-3f) << "a world point at a known depth comes back at that depth";
      }
    engine.Destroy(&cam->sceneObject());
    Frames();
  }
}

TEST_F(CameraTest, ConventionsOfTheViewport) {
  Camera* cam = MakeCamera("cam", {0, 2, 0});
  // Straight ahead lands in the middle; up is +Y; right is +X; behind has a negative depth.
  Vec3 mid = cam->WorldToViewportPoint({0, 2, 10});
  EXPECT_NEAR(mid.x, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.y, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.z, 10.f, 1e-4f);
  EXPECT_GT(cam->WorldToViewportPoint({0, 3, 10}).y, 0.5f);
  EXPECT_GT(cam->WorldToViewportPoint({1, 2, 10}).x, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint({0, 2, -10}).z, 0.f);
  // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
  Vec3 top = cam->ViewportToWorldPoint({0.5f, 1.f, 10.f});
  // The camera stands at height 2, hence the subtraction; half of a 60 degree field of view gives
  // 10 * 0.577, about 5.77.
  EXPECT_NEAR(top.y - 2.f, 10.f * std::tan(30.f * kDeg2Rad), 1e-4f);
  EXPECT_NEAR(cam->aspect(), 1280.f / 720.f, 1e-5f);
  // A positive pitch looks down.
  cam->transform().SetEulerAngles({30, 0, 0});
  // One unit along a view pitched down by 30 degrees drops sin(30) = 0.5; the bound of -0.49
  // leaves room for rounding.
  EXPECT_LT(cam->ViewportToWorldPoint({0.5f, 0.5f, 1.f}).y - 2.f, -0.49f);
  // The aspect follows the screen and the viewport rectangle.
  cam->rect = {0.f, 0.f, 0.5f, 1.f};
  // Half of the 1280 pixel width is 640, over the full height of 720.
  EXPECT_NEAR(cam->aspect(), 640.f / 720.f, 1e-5f);
  renderer->SetScreenSize(1920, 1080);
  EXPECT_EQ(cam->pixelWidth(), 960);
  EXPECT_EQ(cam->pixelHeight(), 1080);
}

TEST_F(CameraTest, FieldOfViewNarrowsWhatIsDrawn) {
  Camera* cam = MakeCamera("cam");
  MeshRenderer* r = MakeBox("box", {0, 6, 20}, 0, 0.5f);  // about 16.7 degrees above the axis
  Frames();
  EXPECT_TRUE(Drew(cam, r));
  // The half angle is now 10 degrees, so at depth 20 the view ends about 3.5 above the axis, well
  // below the box at 6.
  cam->fieldOfView = 20.f;  // the scoped view
  Frames();
  EXPECT_FALSE(Drew(cam, r));
}

}  // namespace

namespace {

class SuspendedTest : public RenderFixture {};

TEST_F(SuspendedTest, ASuspendedRendererDrawsNothingAndKeepsItsLastFrame) {
  Camera* cam = MakeCamera("cam");
  MakeBox("box", {0, 0, 5});
  Frames();
  const long drawn = renderer->lastFrame().frame;
  renderer->SetSuspended(true);
  Frames(3);
  EXPECT_EQ(renderer->lastFrame().frame, drawn);
  EXPECT_EQ(StatsOf(cam).renderers, 1);
  renderer->SetSuspended(false);
  Frames();
  // Frame numbers go on counting while suspended: three skipped frames and the one just drawn.
  EXPECT_EQ(renderer->lastFrame().frame, drawn + 4);
}

}  // namespace
