// Ray casts against a small street: a person with head, neck and body colliders, a vehicle with
// body and target parts, a wall, and a trigger zone in front of them.
#include <gmock/gmock.h>

#include "PhysicsFixture.h"
#include "core/Log.h"

namespace physics_test {
namespace {

// Carries no data. It marks the root so that a test can find the person from one of its parts.
struct PersonMarker : Component {};

// The scene is laid out along +Z: zone at 4.5 to 5.5, person and car around 10, wall at 20. None
// of it has a RigidBody, so a hit reports the collider's own transform.
class RayCastTest : public PhysicsTest {
 protected:
  SceneObject* person = nullptr;
  SceneObject* head = nullptr;
  SceneObject* car = nullptr;
  SceneObject* wall = nullptr;
  BoxCollider* zone = nullptr;

  void SetUp() override {
    person = Make("Person", Vec3(0.f, 0.f, 10.f), nullptr, "target");
    person->AddComponent<PersonMarker>();
    SceneObject* spine = Make("Spine", Vec3(0.f, 0.f, 10.f), person, "target");
    auto* body = spine->AddComponent<CapsuleCollider>();
    body->radius = 0.3f;
    body->height = 1.2f;
    body->center = Vec3(0.f, 0.9f, 0.f);  // y 0.3 .. 1.5
    // Tests compare names of the object that holds the collider, and this is the one they expect
    // for the trunk.
    spine->name = "body";
    SceneObject* neck = Make("neck", Vec3(0.f, 1.55f, 10.f), spine, "target");
    // Covers y 1.47 to 1.63, between the trunk's top at 1.5 and the head's start at 1.6, so a ray
    // at 1.55 meets the neck alone.
    Sphere(neck, 0.08f);
    head = Make("Head_jnt", Vec3(0.f, 1.75f, 10.f), neck, "target");
    Sphere(head, 0.15f);

    // The root has no collider of its own. The two children carry them, and some tests count or
    // fetch exactly these two.
    car = Make("Car", Vec3(5.f, 0.f, 10.f));
    SceneObject* carbody = Make("Sedan_carbody", Vec3(5.f, 0.f, 10.f), car);
    Box(carbody, Vec3(2.f, 1.f, 4.f), Vec3(0.f, 0.5f, 0.f));  // y 0 .. 1, z 8 .. 12
    SceneObject* cartarget = Make("cartarget", Vec3(5.f, 1.3f, 10.f), car, "target");
    Box(cartarget, Vec3(1.6f, 0.6f, 1.5f));  // y 1.0 .. 1.6, z 9.25 .. 10.75

    wall = Make("Wall", Vec3(0.f, 1.f, 20.f));
    Box(wall, Vec3(20.f, 4.f, 0.5f));  // z 19.75 .. 20.25

    SceneObject* z = Make("Zone", Vec3(0.f, 1.f, 5.f));
    // Spans x -6 to 6 and y -1 to 3, so forward rays toward the person or the car pass through it
    // first.
    zone = Box(z, Vec3(12.f, 4.f, 1.f));
    zone->isTrigger = true;
  }

  // Returns a name instead of a pointer, so a failed comparison prints what was hit. The default
  // mask has all bits set and leaves out no layer.
  std::string FirstHit(const Vec3& from, const Vec3& dir, float range = 100.f, int mask = ~0) {
    RayHit hit;
    if (!Physics::CastRay(from, dir, range, &hit, mask)) return "nothing";
    return hit.collider->sceneObject().name;
  }
};

TEST_F(RayCastTest, FirstColliderAlongTheRayFromSeveralOrigins) {
  struct Case {
    const char* what;
    Vec3 from, dir;
    const char* name;
    Vec3 point, normal;
  };
  // Expected points follow from the sizes in SetUp: the head's near side is 10 - 0.15 = 9.85. For
  // the angled ray the upper cap's centre is at y 1.5 - 0.3 = 1.2, and the ray aims straight at
  // it, so the point lies 0.3 * 0.707 up and toward the origin.
  const Case cases[] = {
      {"head through the trigger zone", {0, 1.75f, 0}, {0, 0, 1}, "Head_jnt", {0, 1.75f, 9.85f}, {0, 0, -1}},
      {"neck", {0, 1.55f, 0}, {0, 0, 1}, "neck", {0, 1.55f, 9.92f}, {0, 0, -1}},
      {"body", {0, 1.f, 0}, {0, 0, 1}, "body", {0, 1.f, 9.7f}, {0, 0, -1}},
      {"over the head to the wall", {0, 2.5f, 0}, {0, 0, 1}, "Wall", {0, 2.5f, 19.75f}, {0, 0, -1}},
      {"vehicle body", {5, 0.5f, 0}, {0, 0, 1}, "Sedan_carbody", {5, 0.5f, 8.f}, {0, 0, -1}},
      {"vehicle target part", {5, 1.3f, 0}, {0, 0, 1}, "cartarget", {5, 1.3f, 9.25f}, {0, 0, -1}},
      {"wall from behind", {0, 1.75f, 30}, {0, 0, -1}, "Wall", {0, 1.75f, 20.25f}, {0, 0, 1}},
      {"head from above", {0, 10, 10}, {0, -1, 0}, "Head_jnt", {0, 1.9f, 10}, {0, 1, 0}},
      {"body's lower cap from below", {0, -5, 10}, {0, 1, 0}, "body", {0, 0.3f, 10}, {0, -1, 0}},
      {"body's upper cap at an angle", {0, 1.2f + 3.f, 10.f - 3.f}, {0, -1, 1}, "body",
       {0, 1.2f + 0.3f * 0.70710678f, 10.f - 0.3f * 0.70710678f}, {0, 0.70710678f, -0.70710678f}},
      {"car roof from above, unnormalised direction", {5.5f, 10, 9.3f}, {0, -3, 0}, "cartarget",
       {5.5f, 1.6f, 9.3f}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayHit hit;
    ASSERT_TRUE(Physics::CastRay(c.from, c.dir, 100.f, &hit));
    EXPECT_EQ(hit.collider->sceneObject().name, c.name);
    EXPECT_NEAR(glm::distance(hit.point, c.point), 0.f, 2e-4f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.f, 2e-4f);
    // Distance is in metres even for a direction that is not of unit length: the roof case has
    // length 3 and must still give 10 - 1.6 = 8.4.
    EXPECT_NEAR(hit.distance, glm::distance(c.from, c.point), 2e-4f);
  }
}

TEST_F(RayCastTest, RangeAndMisses) {
  EXPECT_EQ(FirstHit({0, 1.f, 0}, {0, 0, -1}), "nothing");
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}, 9.8f), "nothing");  // head face at 9.85
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}, 9.9f), "Head_jnt");
  // A range of 0 finds nothing.
  EXPECT_FALSE(Physics::CastRay({0, 1.75f, 0}, {0, 0, 1}, 0.f));
}

TEST_F(RayCastTest, HitCarriesTagsAndReachesParents) {
  RayHit hit;
  ASSERT_TRUE(Physics::CastRay({0, 1.75f, 0}, {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.collider->sceneObject().tag, "target");
  EXPECT_EQ(hit.transform, &head->transform());  // no rigidBody: the collider's own transform
  EXPECT_EQ(hit.rigidBody, nullptr);
  EXPECT_EQ(hit.transform->root(), &person->transform());
  // The marker sits on the root, several parents above the head, so the search has to climb the
  // whole chain.
  EXPECT_NE(hit.collider->GetComponentInParent<PersonMarker>(), nullptr);

  ASSERT_TRUE(Physics::CastRay({0, 2.5f, 0}, {0, 0, 1}, 100.f, &hit));
  EXPECT_EQ(hit.collider->sceneObject().tag, "Untagged");
}

TEST_F(RayCastTest, TriggersAreNotHitButStillCountAsColliders) {
  // At x = -5 the ray clears the person and the car, which leaves the zone and then the wall.
  EXPECT_EQ(FirstHit({-5.f, 0.5f, 0}, {0, 0, 1}), "Wall");  // through the zone only
  EXPECT_TRUE(zone->inWorld());
  zone->isTrigger = false;  // seen, like a move, after the phase or an explicit sync
  // Queries in one phase share a sync, so a changed flag needs this call to be seen at once.
  Physics::SyncTransforms();
  EXPECT_EQ(FirstHit({-5.f, 0.5f, 0}, {0, 0, 1}), "Zone");
}

TEST_F(RayCastTest, DisabledColliderIsNotHitAndReturnsWhenEnabled) {
  auto* headCollider = head->GetComponent<SphereCollider>();
  headCollider->SetEnabled(false);
  EXPECT_FALSE(headCollider->inWorld());
  // At 1.75 the ray also clears the neck, whose top is at 1.63, and goes on to the wall.
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Wall");
  headCollider->SetEnabled(true);
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Head_jnt");

  // Deactivating an ancestor takes the whole body out.
  person->SetActive(false);
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Wall");
  EXPECT_EQ(FirstHit({0, 1.f, 0}, {0, 0, 1}), "Wall");
  person->SetActive(true);
  // Needs no explicit sync: colliders entering or leaving the world are picked up by the next
  // query.
  EXPECT_EQ(FirstHit({0, 1.f, 0}, {0, 0, 1}), "body");
}

TEST_F(RayCastTest, DestroyedCollidersLeaveTheWorld) {
  size_t before = world->stats().colliders;
  Destroy(car);
  // Destruction takes effect during the frame; the count is read after it.
  Frames(1);
  // Destroying the root takes both child colliders along.
  EXPECT_EQ(world->stats().colliders, before - 2);
  EXPECT_EQ(FirstHit({5, 0.5f, 0}, {0, 0, 1}), "Wall");

  // Here just the component goes; the head object stays.
  Destroy(head->GetComponent<SphereCollider>());
  Frames(1);
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Wall");
}

TEST_F(RayCastTest, LayerMaskSkipsOtherLayers) {
  // The layer is set on each object because the mask is tested against the collider's own object,
  // not its parent's.
  for (SceneObject* g : {car, &car->transform().GetChild(0)->sceneObject(), &car->transform().GetChild(1)->sceneObject()})
    g->layer = 8;
  // All bits but 8 are set, so the car is passed over and the wall behind it is hit.
  EXPECT_EQ(FirstHit({5, 0.5f, 0}, {0, 0, 1}, 100.f, ~(1 << 8)), "Wall");
  EXPECT_EQ(FirstHit({5, 0.5f, 0}, {0, 0, 1}, 100.f, 1 << 8), "Sedan_carbody");
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}, 100.f, 1 << 8), "nothing");
}

TEST_F(RayCastTest, RaycastAllIsSortedByDistanceWithOneHitPerCollider) {
  // Cast from behind, so the wall comes first: 30 - 20.25 = 9.75, then the head at 30 - 10.15 =
  // 19.85. The trigger zone further on does not appear.
  auto hits = Physics::CastRayAll({0, 1.75f, 30}, {0, 0, -1}, 100.f);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->sceneObject().name);
  EXPECT_THAT(names, ::testing::ElementsAre("Wall", "Head_jnt"));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].distance, 9.75f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 19.85f, 1e-3f);
}

TEST_F(RayCastTest, LinecastStopsAtItsEnd) {
  RayHit hit;
  // The segment ends at 9.8, just short of the head's face at 9.85.
  EXPECT_FALSE(Physics::CastSegment({0, 1.75f, 0}, {0, 1.75f, 9.8f}, &hit));
  ASSERT_TRUE(Physics::CastSegment({0, 1.75f, 0}, {0, 1.75f, 30.f}, &hit));
  EXPECT_EQ(hit.collider->sceneObject().name, "Head_jnt");
}

TEST_F(RayCastTest, ColliderContainingTheOriginIsNotHit) {
  // From inside the wall and inside the head: the next collider along is hit.
  EXPECT_EQ(FirstHit({0, 1.f, 20.f}, {0, 0, -1}), "body");
  // The origin is the centre of the head.
  EXPECT_EQ(FirstHit({0, 1.75f, 10.f}, {0, 0, 1}), "Wall");
}

TEST_F(RayCastTest, MovesMadeEarlierInTheFrameAreSeen) {
  // Between frames, by the test.
  person->transform().SetPosition({2.f, 0.f, 10.f});
  // No frame or explicit sync lies between the move and this query; the query brings the world up
  // to date itself.
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Wall");
  EXPECT_EQ(FirstHit({2, 1.75f, 0}, {0, 0, 1}), "Head_jnt");

  // In OnFrame by one component, cast in OnAfterFrame by another.
  struct Mover : Component {
    SceneObject* target = nullptr;
    void OnFrame() override { target->transform().SetPosition({-2.f, 0.f, 10.f}); }
  };
  struct Caster : Component {
    std::string seen;
    // Runs in a later phase than the move, so its query must not reuse an older sync.
    void OnAfterFrame() override {
      RayHit hit;
      seen = Physics::CastRay({-2, 1.75f, 0}, {0, 0, 1}, 100.f, &hit) ? hit.collider->sceneObject().name : "nothing";
    }
  };
  SceneObject* driver = Make("Driver", {0, 0, 0});
  driver->AddComponent<Mover>()->target = person;
  auto* caster = driver->AddComponent<Caster>();
  Frames(2);
  EXPECT_EQ(caster->seen, "Head_jnt");
}

TEST_F(RayCastTest, RaysInOnePhaseShareOneSync) {
  // The first cast does the sync for this phase, so the count read next is the baseline.
  Physics::CastRay({0, 1.75f, 0}, {0, 0, 1});
  long syncs = world->stats().syncs;
  for (int i = 0; i < 100; ++i) Physics::CastRay({0, 1.75f, 0}, {0, 0, 1});
  EXPECT_EQ(world->stats().syncs, syncs);
  // A collider coming or going forces the next query to sync.
  head->GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(FirstHit({0, 1.75f, 0}, {0, 0, 1}), "Wall");
  // Exactly one more: the removed collider forced a sync, and nothing else did.
  EXPECT_EQ(world->stats().syncs, syncs + 1);
}

TEST_F(RayCastTest, ChangedSizeAndScaleAreSeen) {
  auto* wallBox = wall->GetComponent<BoxCollider>();
  wallBox->size.z = 2.f;  // face at 19
  RayHit hit;
  ASSERT_TRUE(Physics::CastRay({0, 2.5f, 0}, {0, 0, 1}, 100.f, &hit));
  EXPECT_NEAR(hit.distance, 19.f, 1e-3f);
  wall->transform().SetLocalScale({1.f, 1.f, 2.f});  // face at 18
  // A query has already synced in this phase, so the new scale needs an explicit sync. The same
  // holds for the rotation below.
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::CastRay({0, 2.5f, 0}, {0, 0, 1}, 100.f, &hit));
  EXPECT_NEAR(hit.distance, 18.f, 1e-3f);
  Bounds b = wallBox->bounds();
  // Size 2 times scale 2 makes the wall 4 deep, from 18 to 22 around its centre at 20.
  EXPECT_NEAR(b.min().z, 18.f, 1e-3f);
  EXPECT_NEAR(b.max().z, 22.f, 1e-3f);
  // Turned a quarter about Y, its 20 m length now runs along Z.
  wall->transform().SetRotation(Euler(0, 90, 0));
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::CastRay({0, 2.5f, 0}, {0, 0, 1}, 100.f, &hit));
  // The 20 m length now reaches from z = 10 to 30.
  EXPECT_NEAR(hit.distance, 10.f, 1e-3f);
  // The depth of 4 has turned onto X, and extents are half sizes.
  EXPECT_NEAR(wallBox->bounds().extents.x, 2.f, 1e-3f);
}

TEST_F(RayCastTest, MeshColliderIsHitOnEitherSide) {
  SceneObject* ground = Make("Ground", {0, -1.f, 0});
  auto* mesh = ground->AddComponent<MeshCollider>();
  // Two triangles form a square of 100 x 100, wound so that their own normals point up.
  ASSERT_TRUE(mesh->SetMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2}));
  RayHit hit;
  ASSERT_TRUE(Physics::CastRay({20, 5, 20}, {0, -1, 0}, 100.f, &hit));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.point.y, -1.f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  ASSERT_TRUE(Physics::CastRay({20, -5, 20}, {0, 1, 0}, 100.f, &hit));
  // From below the normal points down: it is turned toward the side the ray came from, whatever
  // the winding.
  EXPECT_NEAR(hit.normal.y, -1.f, 1e-4f);

  // One shape serves several colliders, each with its own scale.
  SceneObject* other = Make("Ground2", {200, 0, 0});
  other->transform().SetLocalScale({0.1f, 1.f, 0.1f});  // 10 x 10
  other->AddComponent<MeshCollider>()->sharedMesh = mesh->sharedMesh;
  // Scaled to a tenth, the square reaches from x = 195 to 205, so 204 is on it and 206 is off. The
  // first ground ends at x = 50 and cannot answer for it.
  EXPECT_TRUE(Physics::CastRay({204, 5, 4}, {0, -1, 0}));
  EXPECT_FALSE(Physics::CastRay({206, 5, 0}, {0, -1, 0}));
}

TEST_F(RayCastTest, BadMeshDataIsRefusedWithAnError) {
  Log::Capture cap;
  // Two indices do not make a triangle. Create returns null and the log names the mesh.
  EXPECT_EQ(CollisionMesh::Create({{0, 0, 0}, {1, 0, 0}}, {0, 1}, "short"), nullptr);
  // With three vertices the highest valid index is 2. The message gives the position in the list
  // and the bad value.
  EXPECT_EQ(CollisionMesh::Create({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, "far"), nullptr);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "collision mesh 'short'"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "collision mesh 'far': index 2 is 7"));
  // A mesh collider without a mesh is simply not hit.
  Make("Empty", {0, 0, 0})->AddComponent<MeshCollider>();
  // The ray passes over the origin, where the empty collider stands, and goes on to the person.
  EXPECT_EQ(FirstHit({0, 1.f, -5}, {0, 0, 1}), "body");
}

TEST_F(RayCastTest, BadQueriesLogAndFindNothing) {
  Log::Capture cap;
  // A bad argument counts as a miss with a warning that names the cause; it does not stop the
  // caller.
  EXPECT_FALSE(Physics::CastRay({0, 1.75f, 0}, {0, 0, 0}));
  EXPECT_FALSE(Physics::CastRay({0, NAN, 0}, {0, 0, 1}));
  EXPECT_FALSE(Physics::CastSphere({0, 1.75f, 0}, -1.f, {0, 0, 1}));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "CastRay: zero direction"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "CastRay: origin, direction and distance must be numbers"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "CastSphere: radius must be positive"));
}

TEST_F(RayCastTest, SphereCastAndOverlapSphere) {
  RayHit hit;
  // At x = -8 the sphere stays clear of the zone, the person and the car, so the wall is the first
  // thing it can touch.
  ASSERT_TRUE(Physics::CastSphere({-8, 2.f, 12}, 0.5f, {0, 0, 1}, &hit, 100.f));
  EXPECT_EQ(hit.collider->sceneObject().name, "Wall");
  // Distance is how far the centre travels: 19.75 - 0.5 - 12 = 7.25. The hit point lies on the
  // wall's face.
  EXPECT_NEAR(hit.distance, 7.25f, 1e-2f);
  EXPECT_NEAR(hit.point.z, 19.75f, 1e-2f);

  std::vector<std::string> names;
  // The sphere reaches from y 1.53 to 1.77. That overlaps the head and the neck but stays above
  // the trunk's top at 1.5.
  for (Collider* c : Physics::OverlapSphere({0, 1.65f, 10}, 0.12f)) names.push_back(c->sceneObject().name);
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("Head_jnt", "neck"));
  EXPECT_TRUE(Physics::OverlapSphere({0, 1.f, 5}, 0.3f).empty());  // only the trigger zone there
}

// Uses a bare engine instead of the fixture, which would add a physics world.
TEST(PhysicsWithoutWorld, QueriesWarnOnceAndFindNothing) {
  Engine engine;
  Log::Capture cap;
  EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
  // Two casts leave a single message, so code that casts each frame does not flood the log.
  EXPECT_EQ(cap.Count("Physics.CastRay: no physics world in this engine; nothing is hit"), 1u);
  // Colliders enabled before the world exists join it when it arrives.
  SceneObject* go = engine.CreateObject("Early");
  go->transform().SetPosition({0, 0, 5});
  go->AddComponent<SphereCollider>();
  engine.AddService<PhysicsWorld>();
  EXPECT_TRUE(Physics::CastRay({0, 0, 0}, {0, 0, 1}));
}

}  // namespace
}  // namespace physics_test
