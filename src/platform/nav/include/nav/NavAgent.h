#pragma once
// Anything that walks the navigation mesh. While enabled on an active object it is a member
// of the crowd of the engine's NavMeshSystem (placed at the mesh point nearest its transform), and
// its transform follows the crowd's position each frame; disabling, deactivating or destroying it
// takes it out of the crowd.
//
// Path queries run inside the crowd's update, after the frame's component updates: a destination set
// in OnFrame is planned in the same frame, so pathPending reads true until the next frame.
#include <cstdint>
#include <limits>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

class NavMeshSystem;

enum class NavPathStatus { PathComplete, PathPartial, PathInvalid };

class NavAgent : public Component {
 public:
  // Read by the crowd every frame, so a change applies from the next update on.
  float speed = 3.5f;
  float angularSpeed = 120.f;  // degrees per second, when updateRotation
  float acceleration = 8.f;
  float stoppingDistance = 0.f;
  float radius = 0.5f;
  float height = 2.f;
  float baseOffset = 0.f;  // the transform sits this far above the mesh point
  bool autoBraking = true;  // slow down so as to stop at stoppingDistance, not run past it
  bool updatePosition = true;
  bool updateRotation = true;  // face along the horizontal velocity, turning at angularSpeed
  bool obstacleAvoidance = true;

  // Plans a path to the mesh point nearest `target`; false (and a warning) when there is none or
  // the agent is not on the mesh (an error, as for every call below that needs the mesh).
  bool SetDestination(const Vec3& target);
  // The mesh point the agent is heading for; its own position when it has no path.
  Vec3 destination() const;
  // Distance along the path's corners to the destination (to the reachable end of a partial path).
  // Infinity while the path is pending or when it failed; 0 with no path.
  float remainingDistance() const;
  bool pathPending() const;
  // True from the moment the path is planned until ResetPath, Warp or a new destination; it stays
  // true after arrival.
  bool hasPath() const;
  NavPathStatus pathStatus() const;
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  // The next corner of the path (the destination on its last leg).
  Vec3 steeringTarget() const;
  // A stopped agent brakes (at its acceleration) and holds still; resuming continues its path.
  bool isStopped() const { return stopped_; }
  void SetIsStopped(bool stopped);
  // Moves the agent to the mesh point nearest `position` and clears its path.
  bool Warp(const Vec3& position);
  bool isOnNavMesh() const;
  void ResetPath();

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class NavMeshSystem;
  enum class PathState : uint8_t { None, Pending, Valid, Failed };
  enum class Steer : uint8_t { Crowd, Direct, Hold };

  NavMeshSystem* system_ = nullptr;
  int crowdIndex_ = -1;
  PathState path_ = PathState::None;
  Steer steer_ = Steer::Hold;
  bool stopped_ = false;
  bool arrived_ = false;
  bool partial_ = false;
  bool resume_ = false;       // plan `requested_` again when next placed
  bool remainingExact_ = false;
  uint64_t destinationRef_ = 0;
  Vec3 requested_{0.f};
  Vec3 destination_{0.f};
  Vec3 corner_{0.f};
  Vec3 written_{0.f};          // the position last written to the transform
  float remaining_ = 0.f;
};

}  // namespace eng
