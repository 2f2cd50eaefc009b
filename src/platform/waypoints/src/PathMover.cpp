/*
 * Moves an object in straight legs between points that StartMove copies from the path, so later
 * waypoint changes count only from the next StartMove. OnFrame heads for points_[index_] and picks
 * the next index from dir_ and the loop type. Pause keeps the place on the route for Resume.
 */
#include "waypoints/PathMover.h"

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "waypoints/PathContainer.h"

namespace eng {

void PathMover::SetPath(PathContainer* path) { pathContainer = path; }

void PathMover::StartMove() {
  PathContainer* path = pathContainer.get();
  points_ = path ? path->Points() : std::vector<Vec3>{};
  if (points_.size() < 2) {
    Log::Warning("PathMover on " + sceneObject().name + " needs a path of at least two waypoints");
    moving_ = false;
    return;
  }
  index_ = 1;
  dir_ = 1;
  transform().SetPosition(points_[0]);
  if (orientToPath) transform().LookAt(points_[1]);
  moving_ = true;
  paused_ = false;
}

void PathMover::Stop() {
  moving_ = false;
  paused_ = false;
}

void PathMover::Pause() { paused_ = true; }
void PathMover::Resume() { paused_ = false; }

void PathMover::OnFirstFrame() {
  if (onStart) StartMove();
}

void PathMover::OnFrame() {
  if (!moving_ || paused_) return;
  float step = speed * GameTime::frameTime();
  // Distance left on reaching a point goes into the next leg: a step of 5 with the point 2 away
  // leaves 3.
  while (step > 0 && moving_) {
    Vec3 pos = transform().position();
    Vec3 target = points_[static_cast<size_t>(index_)];
    float d = Distance(pos, target);
    if (d > step) {
      transform().SetPosition(pos + (target - pos) / d * step);
      if (orientToPath) transform().LookAt(target);
      return;
    }
    transform().SetPosition(target);
    step -= d;
    int last = static_cast<int>(points_.size()) - 1;
    int next = index_ + dir_;
    if (next > last || next < 0) {
      switch (loopType) {
        case PathLoop::None:
          moving_ = false;
          // moving_ is already false, so a StartMove made during delivery is not undone.
          if (!endMessage.empty()) sceneObject().DeliverMessage(endMessage);
          return;
        case PathLoop::Loop: next = 0; break;
        case PathLoop::PingPong:
          // With three points, arriving at index 2 gives next 3; dir_ turns to -1 and next becomes
          // 1.
          dir_ = -dir_;
          next = index_ + dir_;
          break;
      }
    }
    index_ = next;
  }
}

}  // namespace eng
