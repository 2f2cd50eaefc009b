// Agents walking baked layouts: routes, arrival, obstacles, stop and resume, switching off, the clock.
#include <gtest/gtest.h>

#include <cmath>

#include "NavFixture.h"

using namespace eng;
using namespace navtest;

namespace {

// Expected from remainingDistance() while a path is pending and for an agent off the mesh. An
// agent on the mesh with no path reports 0 instead, so the two states must not be mixed up.
// Infinities compare equal, so EXPECT_EQ is exact here.
const float kInf = std::numeric_limits<float>::infinity();

// The name becomes the suffix of the generated test name, so it has to be unique and made of
// letters, digits and underscores only.
struct RouteCase {
  const char* name;
  float stoppingDistance;
  bool autoBraking;
  float speed;
};

class NavRouteTest : public ::testing::TestWithParam<RouteCase> {};

// A walker going round the L and back, taking the next point when it reports arrival.
TEST_P(NavRouteTest, WalksEveryWaypointAndArrivesWithinStoppingDistance) {
  const RouteCase& c = GetParam();
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  a->stoppingDistance = c.stoppingDistance;
  a->autoBraking = c.autoBraking;
  a->speed = c.speed;
  const std::vector<Vec3> route = {{28, 0, 2}, {28, 0, 28}, {28, 0, 10}, {2, 0, 2}};
  // Index of the waypoint being walked to. The callback below advances it, and the value
  // route.size() (4) is what ends the run.
  size_t next = 0;
  ASSERT_TRUE(a->SetDestination(route[next]));
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), kInf);

  std::vector<float> misses;
  bool done = w.RunUntil([&] { return next == route.size(); }, 120.f, [&] {
    if (!Arrived(a)) return;
    // Arrival is reported where the walker stands, not ahead of it.
    misses.push_back(glm::distance(Pos(a), route[next]));
    // Arriving does not drop the path; only a new destination, a reset or a warp is expected to
    // replace it.
    EXPECT_TRUE(a->hasPath());
    if (++next < route.size()) {
      // A fatal assertion returns from the lambda alone, so after a failure here the run goes on
      // until its own condition or the time limit ends it.
      ASSERT_TRUE(a->SetDestination(route[next]));
    }
  });
  ASSERT_TRUE(done) << "stuck before waypoint " << next << " at " << Pos(a).x << "," << Pos(a).z;
  // The slack is added to the stopping distance: "exact" may miss a point by 0.02 and "stopShort"
  // by 1.02.
  for (float m : misses) EXPECT_LE(m, c.stoppingDistance + 0.02f);
  // Held still at the end.
  Vec3 end = Pos(a);
  w.Seconds(1);
  EXPECT_LT(glm::distance(Pos(a), end), 0.05f);
  EXPECT_LT(glm::length(a->velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Nav, NavRouteTest,
                         ::testing::Values(RouteCase{"exact", 0.f, true, 3.5f}, RouteCase{"stopShort", 1.f, true, 3.5f},
                                           RouteCase{"run", 0.5f, true, 7.1f}, RouteCase{"walk", 0.f, true, 2.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavAgentTest, RemainingDistanceFollowsThePathRoundTheCorner) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  const Vec3 goal{28, 0, 28};
  NavMeshPath path;
  ASSERT_TRUE(w.nav->CalculatePath({2, 0, 2}, goal, path));
  // A straight path has two corners, start and goal. A third one proves that this path turns.
  ASSERT_GE(path.corners.size(), 3u);

  EXPECT_EQ(a->remainingDistance(), 0.f);  // no path yet
  EXPECT_FALSE(a->hasPath());
  ASSERT_TRUE(a->SetDestination(goal));
  // SetDestination only files the request. The path exists after the next frame, so until then the
  // agent is pending and has no path, even though the call returned true.
  EXPECT_TRUE(a->pathPending());
  EXPECT_FALSE(a->hasPath());
  w.Frames(1);
  ASSERT_FALSE(a->pathPending());
  ASSERT_TRUE(a->hasPath());
  EXPECT_EQ(a->pathStatus(), NavPathStatus::PathComplete);
  EXPECT_NEAR(a->remainingDistance(), path.length(), 0.5f);
  // Start and goal lie 26 apart on both axes, so the beeline is about 36.8 and the distance must
  // exceed 38.8. A straight-line measure would fail here.
  EXPECT_GT(a->remainingDistance(), glm::distance(Vec3(2, 0, 2), goal) + 2.f);  // longer than the beeline
  EXPECT_NEAR(a->destination().x, goal.x, 0.01f);

  // Ten samples half a second apart: the distance may never grow between two of them beyond
  // rounding, and after the five seconds more than 10 units must be gone.
  float last = a->remainingDistance();
  for (int i = 0; i < 10; ++i) {
    w.Seconds(0.5f);
    EXPECT_LE(a->remainingDistance(), last + 1e-3f);
    last = a->remainingDistance();
  }
  EXPECT_LT(last, path.length() - 10.f);
}

TEST(NavAgentTest, WalkerGoesAroundTheBlockNeverThroughIt) {
  NavWorld w(Plaza());
  // The straight line from start to goal runs through the origin, the middle of the block, so only
  // a detour can arrive.
  NavAgent* a = w.Spawn({-15, 0, 1});
  ASSERT_TRUE(a->SetDestination({15, 0, -1}));
  // Smallest value seen of max(|x|, |z|), starting above anything reachable. The block is a square
  // about the origin, so a point is inside only when both coordinates are below kBlockHalf; a
  // walker at (-3, 7) counts as 7. Comparing this with kBlockHalf plus the radius tests all four
  // sides at once.
  float closest = 1e9f;
  bool arrived = w.RunUntil([&] { return Arrived(a); }, 30.f, [&] {
    Vec3 p = Pos(a);
    closest = std::min(closest, std::max(std::abs(p.x), std::abs(p.z)));
  });
  ASSERT_TRUE(arrived);
  EXPECT_GE(closest, kBlockHalf + a->radius - 0.15f);
  EXPECT_LT(glm::distance(Pos(a), Vec3(15, 0, -1)), 0.02f);
}

TEST(NavAgentTest, FacesAlongItsVelocityWhenAskedTo) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  NavAgent* b = w.Spawn({2, 0, 3}, "fixed");
  // The control: it walks the same way but must keep the facing it was spawned with, which shows
  // that the turn of the other agent comes from updateRotation.
  b->updateRotation = false;
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  ASSERT_TRUE(b->SetDestination({28, 0, 3}));
  w.Seconds(2);
  EXPECT_GT(glm::dot(a->transform().forward(), vec3::right), 0.99f);
  EXPECT_GT(glm::dot(b->transform().forward(), vec3::forward), 0.999f);
}

TEST(NavAgentTest, StoppedAgentHoldsStillAndResumesItsPath) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Seconds(1);
  a->SetIsStopped(true);
  EXPECT_TRUE(a->isStopped());
  w.Seconds(1.5f);  // brakes at its acceleration
  const Vec3 held = Pos(a);
  // The agent has to be held well short of x = 28, or resuming would have nothing left to walk.
  EXPECT_LT(held.x, 20.f);
  w.Seconds(2);
  EXPECT_LT(glm::distance(Pos(a), held), 1e-3f);
  EXPECT_LT(glm::length(a->velocity()), 1e-3f);
  EXPECT_TRUE(a->hasPath());

  // No new SetDestination: stopping kept the path, so clearing the flag alone must take the agent
  // the rest of the way.
  a->SetIsStopped(false);
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));
  EXPECT_LT(glm::distance(Pos(a), Vec3(28, 0, 2)), 0.02f);
}

TEST(NavAgentTest, ZeroSpeedHoldsAndSpeedChangesApplyAtOnce) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  a->speed = 0;
  ASSERT_TRUE(a->SetDestination({28, 0, 28}));  // round the corner: the crowd steers
  w.Seconds(1);
  EXPECT_LT(Flat(Pos(a), {2, 0, 2}), 1e-3f);
  // Checked on its own so that a NaN position is named as such and not just as a missed distance.
  EXPECT_FALSE(std::isnan(Pos(a).x));
  a->speed = 6;
  // At 100 units per second squared the agent gains its 6 units per second in about 0.06 seconds,
  // so a second later the velocity shows the new speed and not the run-up to it.
  a->acceleration = 100;
  w.Seconds(1);
  EXPECT_NEAR(glm::length(a->velocity()), 6.f, 0.1f);
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));
}

struct SwitchCase {
  const char* name;
  // Applies one way of switching the agent, through the component or through its object. Both must
  // have the same effect, so the test body never asks which one it got.
  std::function<void(NavAgent*, bool)> set;  // on or off
};

class NavSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(NavSwitchTest, SwitchedOffAgentLeavesTheCrowdAndResumesWhenBack) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Seconds(1);
  ASSERT_EQ(w.nav->agentCount(), 1u);

  GetParam().set(a, false);
  // No frame is run in between: leaving the crowd happens within the switch itself, and so does
  // coming back below.
  EXPECT_EQ(w.nav->agentCount(), 0u);
  EXPECT_FALSE(a->isOnNavMesh());
  const Vec3 off = Pos(a);
  w.Seconds(2);
  // Compared exactly, since nothing may write the position while the agent is off.
  EXPECT_EQ(Pos(a), off);

  // The destination outlives the switch. The test sets none again, yet the agent must plan and
  // reach (28, 0, 2).
  GetParam().set(a, true);
  EXPECT_EQ(w.nav->agentCount(), 1u);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->pathPending());  // planned again from where it stands
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));
  EXPECT_LT(glm::distance(Pos(a), Vec3(28, 0, 2)), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Nav, NavSwitchTest,
    ::testing::Values(SwitchCase{"component", [](NavAgent* a, bool on) { a->SetEnabled(on); }},
                      SwitchCase{"object", [](NavAgent* a, bool on) { a->sceneObject().SetActive(on); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavAgentTest, DestroyedAgentLeavesTheCrowd) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  NavAgent* b = w.Spawn({4, 0, 2}, "other");
  ASSERT_TRUE(b->SetDestination({28, 0, 2}));
  w.Frames(1);
  // The pointer to this agent is not used again, as the object may be gone after the next frame.
  // The other agent must keep its own walk when its neighbour is removed.
  Destroy(&a->sceneObject());
  w.Frames(1);
  EXPECT_EQ(w.nav->agentCount(), 1u);
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(b); }, 20.f));
}

TEST(NavAgentTest, TimeScaleZeroFreezesAgents) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Seconds(1);
  w.engine.SetClockScale(0);
  const Vec3 frozen = Pos(a);
  // Freezing is not stopping: the velocity is kept as it was, unlike under SetIsStopped, where it
  // falls to zero.
  const Vec3 v = a->velocity();
  w.Seconds(2);
  EXPECT_EQ(Pos(a), frozen);
  EXPECT_EQ(a->velocity(), v);
  w.engine.SetClockScale(1);
  w.Seconds(0.5f);
  EXPECT_GT(Pos(a).x, frozen.x + 0.5f);
}

TEST(NavAgentTest, PlacedOnTheNearestMeshPointOrLeftOffWithAWarning) {
  NavWorld w(Corridor());
  // Spawned 1.2 above the floor, which is close enough to be put down onto it.
  NavAgent* a = w.Spawn({10, 1.2f, 2});
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(Pos(a).y, 0.f, 0.05f);

  Log::Capture cap;
  NavAgent* lost = w.Spawn({100, 0, 100}, "lost");
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'lost' is not close enough"));
  EXPECT_FALSE(lost->isOnNavMesh());
  // Off the mesh the request is refused with false and an error in the log, and the remaining
  // distance stays infinite.
  EXPECT_FALSE(lost->SetDestination({10, 0, 2}));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "\"SetDestination\" can only be called on an active agent"));
  EXPECT_EQ(lost->remainingDistance(), kInf);

  // Warp is how an agent that missed the mesh gets onto it.
  ASSERT_TRUE(lost->Warp({20, 0, 3}));
  EXPECT_TRUE(lost->isOnNavMesh());
  EXPECT_NEAR(Pos(lost).x, 20.f, 0.01f);
  EXPECT_FALSE(lost->Warp({100, 0, 100}));
  EXPECT_NEAR(Pos(lost).x, 20.f, 0.01f);  // a failed warp leaves it where it was
}

TEST(NavAgentTest, WarpAndResetPathDropThePath) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Seconds(1);
  a->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0.f);
  // Time to brake. The position is taken only after it, so the last second measures standing still
  // and not the run-out.
  w.Seconds(2);
  const Vec3 stood = Pos(a);
  w.Seconds(1);
  EXPECT_LT(glm::distance(Pos(a), stood), 1e-3f);

  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  // Lets the path be planned first, so that the warp has one to drop.
  w.Frames(2);
  ASSERT_TRUE(a->Warp({28, 0, 20}));
  EXPECT_FALSE(a->hasPath());
  w.Seconds(1);
  // Still there after a second: the warp forgets the old destination too, otherwise the agent
  // would be walking back to (28, 0, 2).
  EXPECT_LT(Flat(Pos(a), {28, 0, 20}), 1e-3f);
}

TEST(NavAgentTest, MovingTheTransformTakesTheAgentAlong) {
  NavWorld w(Corridor());
  NavAgent* a = w.Spawn({2, 0, 2});
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Frames(2);
  // Unlike Warp, moving the transform keeps the destination; the agent plans on from the new
  // place, 13 units from its goal. The 0.2 below leaves room for the steps it may already take in
  // that frame.
  a->transform().SetPosition({28, 0, 15});
  w.Frames(1);
  EXPECT_LT(Flat(Pos(a), {28, 0, 15}), 0.2f);
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));  // and still heads for its destination
  EXPECT_LT(glm::distance(Pos(a), Vec3(28, 0, 2)), 0.02f);
}

TEST(NavAgentTest, UnreachableDestinationGivesAPartialPathToTheClosestPoint) {
  NavMeshGeometry g = Corridor();
  g.AddFloor(40, 0, 50, 10, 0);  // an island
  NavWorld w(g);
  NavAgent* a = w.Spawn({20, 0, 2});
  ASSERT_TRUE(a->SetDestination({45, 0, 2}));
  // Waits for a standstill, as the destination itself is never reached. The velocity is also zero
  // before the first step at x = 20, so the test on x keeps the run from ending at the start.
  ASSERT_TRUE(w.RunUntil([&] { return !a->pathPending() && a->hasPath() && glm::length(a->velocity()) < 1e-3f &&
                                      Pos(a).x > 25; },
                         20.f));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::PathPartial);
  EXPECT_GT(Pos(a).x, 29.f);  // the east end of the corridor, less the agent's radius
  // Measured to the end of the partial path. To the destination at x = 45 it would still be about
  // 15.
  EXPECT_LT(a->remainingDistance(), 0.05f);
}

TEST(NavAgentTest, AgentsWaitForAMeshAndLeaveWithIt) {
  NavWorld w;
  NavAgent* a = w.Spawn({2, 0, 2});
  EXPECT_FALSE(a->isOnNavMesh());
  // Loading places the agents that were already waiting, without a frame in between. Clear takes
  // them off just as directly, but their destinations stay.
  ASSERT_TRUE(w.nav->Load(Bake(Corridor())));
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination({28, 0, 2}));
  w.Seconds(1);
  w.nav->Clear();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(w.nav->agentCount(), 0u);
  const Vec3 p = Pos(a);
  w.Seconds(1);
  EXPECT_EQ(Pos(a), p);
  ASSERT_TRUE(w.nav->Load(Bake(Corridor())));
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));  // the walk goes on
}

TEST(NavAgentTest, MeshBelongsToTheSceneThatLoadedIt) {
  NavWorld w;
  // Baked once out here, so each load of the scene only loads the data. The scene callback holds
  // it by reference, so it has to live as long as scenes are loaded.
  const NavMeshData corridor = Bake(Corridor());
  w.engine.RegisterScene("City", 2, [&] {
    w.nav->Load(corridor);
    w.Spawn({2, 0, 2});
  });
  w.engine.RegisterScene("Menu", 1, [] {});
  w.engine.LoadScene("City");
  w.Frames(1);
  EXPECT_TRUE(w.nav->loaded());
  EXPECT_EQ(w.nav->agentCount(), 1u);
  // The outgoing scene must take away its own mesh and agent but not those the new load brings:
  // the mesh is still there and the count is 1, not 2.
  w.engine.LoadScene("City");  // a retry loads it again
  w.Frames(1);
  EXPECT_TRUE(w.nav->loaded());
  EXPECT_EQ(w.nav->agentCount(), 1u);
  w.engine.LoadScene("Menu");
  w.Frames(1);
  EXPECT_FALSE(w.nav->loaded());
}

// The crowd grows to take every agent; the ones already walking, at every stage of their path,
// go on to their destinations.
TEST(NavAgentTest, CrowdGrowsToTakeEveryAgentAndTheWalkersGoOn) {
  // Two places, which the first two agents fill. The crowd therefore has to grow while both are
  // walking.
  NavWorld w(Corridor(), NavMeshSystemOptions{.maxAgents = 2});
  NavAgent* far = w.Spawn({2, 0, 2}, "far");
  NavAgent* near = w.Spawn({26, 0, 2}, "near");
  ASSERT_TRUE(far->SetDestination({28, 0, 28}));
  near->stoppingDistance = 0.5f;
  ASSERT_TRUE(near->SetDestination({28, 0, 6}));
  // The near one gets to its last leg, the far one is still going round the corner.
  ASSERT_TRUE(w.RunUntil([&] { return near->remainingDistance() < 3.f; }, 10.f));
  const Vec3 farAt = Pos(far);
  Log::Capture cap;
  std::vector<NavAgent*> late;
  // The first late agent grows the crowd from 2 to 4 and the third from 4 to 8, which gives the
  // two log lines below and 2 + 5 = 7 agents.
  for (int i = 0; i < 5; ++i) late.push_back(w.Spawn({4.f + 3.f * static_cast<float>(i), 0, 2}, "late"));
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "crowd is full"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "navigation crowd grown to 4 agents"));
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "navigation crowd grown to 8 agents"));
  EXPECT_EQ(w.nav->agentCount(), 7u);
  for (NavAgent* a : late) EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(glm::distance(Pos(far), farAt), 0.01f) << "moved over where it stood";
  // Planned again from where it is: never taken for arrived on the way.
  EXPECT_EQ(far->remainingDistance(), kInf);
  // Watched during the whole run, because an arrival reported too soon would no longer show in the
  // final state.
  bool farArrivedEarly = false;
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(far) && Arrived(near); }, 30.f, [&] {
    if (Arrived(far) && glm::distance(Pos(far), Vec3(28, 0, 28)) > 0.1f) farArrivedEarly = true;
  }));
  EXPECT_FALSE(farArrivedEarly);
  EXPECT_LE(glm::distance(Pos(near), Vec3(28, 0, 6)), 0.52f);
}

// Past the largest crowd, an agent is told it stays off, once.
TEST(NavAgentTest, ACrowdAtItsLargestLeavesTheAgentOffWithAWarning) {
  NavWorld w(Corridor(), NavMeshSystemOptions{.maxAgents = 1024});
  // The spacing of 0.006 puts the last one at x = 25.57, so all of them fit on the first leg. The
  // crowd doubles from 1024 to 2048 and then 4096, where it stops growing.
  for (int i = 0; i < 4096; ++i) w.Spawn({1.f + 0.006f * static_cast<float>(i), 0, 2});
  EXPECT_EQ(w.nav->agentCount(), 4096u);
  Log::Capture cap;
  NavAgent* extra = w.Spawn({8, 0, 2}, "extra");
  // Further frames give a repeated attempt the chance to warn again; the count below must still be
  // 1.
  w.Frames(3);
  EXPECT_EQ(cap.Count("the navigation crowd is full (4096 agents); 'extra' stays off the mesh"), 1u);
  EXPECT_FALSE(extra->isOnNavMesh());
}

TEST(NavAgentTest, AgentsPassEachOtherInTheCorridor) {
  NavWorld w(Corridor());
  NavAgent* east = w.Spawn({2, 0, 2}, "east");
  NavAgent* west = w.Spawn({24, 0, 2}, "west");
  ASSERT_TRUE(east->SetDestination({24, 0, 2}));
  // Both walk the line z = 2 towards each other's start, so they meet head-on and one has to give
  // way.
  ASSERT_TRUE(west->SetDestination({2, 0, 2}));
  float closest = 1e9f;
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(east) && Arrived(west); }, 40.f,
                         [&] { closest = std::min(closest, Flat(Pos(east), Pos(west))); }));
  EXPECT_GT(closest, 0.8f);  // two radii, less some give
}

TEST(NavAgentTest, ArrivesBesideAnAgentStandingStill) {
  NavWorld w(Corridor());
  w.Spawn({20, 0, 1.2f}, "bystander");
  NavAgent* a = w.Spawn({2, 0, 2.8f});
  // The goal is 1.6 from the bystander's centre. Avoidance must not keep the walker off the spot
  // or stop it from reporting arrival.
  ASSERT_TRUE(a->SetDestination({20, 0, 2.8f}));  // a body and a half from the bystander
  ASSERT_TRUE(w.RunUntil([&] { return Arrived(a); }, 20.f));
  EXPECT_LT(glm::distance(Pos(a), Vec3(20, 0, 2.8f)), 0.02f);
}

TEST(NavAgentTest, AgentWithoutSystemWarns) {
  // A bare engine, since the fixture's world brings a NavMeshSystem with it. The capture has to
  // exist before the component is added, as that is when the warning comes.
  Engine engine;
  Log::Capture cap;
  SceneObject* go = engine.CreateObject("loner");
  NavAgent* a = go->AddComponent<NavAgent>();
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "no NavMeshSystem"));
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_EQ(NavMeshSystem::Get(), nullptr);
}

TEST(NavAgentTest, SamplePositionKeepsToItsRadius) {
  NavWorld w(Corridor());
  struct Case {
    Vec3 point;
    float maxDistance;
    bool hit;
  };
  // The point at z = 6 lies beside the floor, more than 1 but at most 3 away from it. A distance
  // of 0 finds nothing, even for a point on the floor.
  const Case cases[] = {
      {{10, 0, 2}, 0.1f, true}, {{10, 0.8f, 2}, 1.f, true}, {{10, 0, 6}, 1.f, false}, {{10, 0, 6}, 3.f, true},
      {{10, 0, 2}, 0.f, false},
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    EXPECT_EQ(w.nav->SamplePosition(c.point, hit, c.maxDistance), c.hit) << c.point.z << " " << c.maxDistance;
    // The flag in the result must agree with the return value, on a miss as well.
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_LE(hit.distance, c.maxDistance);
    }
  }
}

}  // namespace
