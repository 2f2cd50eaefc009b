// Colliders follow every change above them: the world syncs only what moved, so a change that it
// misses leaves a collider where it was. Each case syncs (a query), changes something, runs a
// frame and looks for the crate where its transform now is, and not where it was.
#include <gmock/gmock.h>

#include <functional>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct Scene {
  SceneObject* root;
  SceneObject* mid;
  SceneObject* crate;
  SceneObject* other;
  BoxCollider* box;
};

class SyncTest : public PhysicsTest {
 public:
  using PhysicsTest::Frames;
  std::string HitBelow(const Vec3& p) {
    RayHit hit;
    if (!Physics::CastRay(p + Vec3(0.f, 20.f, 0.f), Vec3(0.f, -1.f, 0.f), 40.f, &hit)) return "nothing";
    return hit.collider->sceneObject().name;
  }
};

TEST_F(SyncTest, CollidersFollowEveryChangeOfTheirObjectOrItsParents) {
  struct Case {
    const char* name;
    std::function<void(Scene&, SyncTest&)> change;
    Vec3 extents{0.5f};  // of the crate's bounds afterwards (no case turns it)
    bool gone = false;   // the crate is out of the world
  };
  const Case cases[] = {
      {"root moved", [](Scene& s, SyncTest&) { s.root->transform().SetPosition({30, 0, 0}); }},
      {"root moved by local", [](Scene& s, SyncTest&) { s.root->transform().SetLocalPosition({0, 0, -25}); }},
      {"middle turned, the crate swings", [](Scene& s, SyncTest&) { s.mid->transform().SetLocalRotation(Euler(0, 0, 90)); }},
      {"root scaled", [](Scene& s, SyncTest&) { s.root->transform().SetLocalScale({2, 2, 2}); }, Vec3(1.f)},
      {"crate under another, local kept", [](Scene& s, SyncTest&) { s.crate->transform().SetParent(&s.other->transform(), false); }},
      {"middle to the top, local kept", [](Scene& s, SyncTest&) { s.mid->transform().SetParent(nullptr, false); }},
      {"root moved while inactive",
       [](Scene& s, SyncTest& t) {
         s.root->SetActive(false);
         t.Frames(1);
         s.root->transform().SetPosition({-40, 0, 0});
         t.Frames(1);
         s.root->SetActive(true);
       }},
      {"crate's centre moved", [](Scene& s, SyncTest&) { s.box->center = {0, 0, 6}; }},
      {"crate's box resized", [](Scene& s, SyncTest&) { s.box->size = {3, 1, 3}; }, Vec3(1.5f, 0.5f, 1.5f)},
      {"moved away and back", [](Scene& s, SyncTest&) {
         s.root->transform().SetPosition({50, 0, 0});
         s.root->transform().SetPosition({0, 0, 0});
       }},
      {"middle destroyed", [](Scene& s, SyncTest&) { Destroy(s.mid); }, Vec3(0.5f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.root = Make("Root", Vec3(0.f));
    s.mid = Make("Middle", Vec3(0.f, 0.f, 10.f), s.root);
    s.crate = Make("Crate", Vec3(3.f, 1.f, 10.f), s.mid);
    s.box = Box(s.crate, Vec3(1.f));
    s.other = Make("Other", Vec3(-20.f, 5.f, -20.f));
    Frames(1);
    Vec3 before = s.crate->transform().TransformPoint(s.box->center);
    ASSERT_EQ(HitBelow(before), "Crate");
    c.change(s, *this);
    Frames(1);
    if (c.gone) {
      EXPECT_EQ(HitBelow(before), "nothing");
    } else {
      Vec3 now = s.crate->transform().TransformPoint(s.box->center);
      EXPECT_EQ(HitBelow(now), "Crate");
      if (glm::length(now - before) > 2.f) EXPECT_EQ(HitBelow(before), "nothing");
      Bounds b = s.box->bounds();
      EXPECT_NEAR(glm::length(b.center - now), 0.f, 1e-3f);
      EXPECT_NEAR(glm::length(b.extents - c.extents), 0.f, 1e-3f) << b.extents.x << " " << b.extents.y;
    }
    for (SceneObject* o : {s.crate, s.mid, s.root, s.other})
      if (!o->isDestroyed()) Destroy(o);
    Frames(1);
  }
}

}  // namespace
}  // namespace physics_test
