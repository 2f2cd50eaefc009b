#pragma once
// Carries its object along a PathContainer at a speed (units per second), turning it to face its
// way. At the end of a route that does not loop it stops and sends its object `endMessage`.
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"

namespace eng {

class PathContainer;

enum class PathLoop { None, Loop, PingPong };

class PathMover : public Component {
 public:
  Ref<PathContainer> pathContainer;
  float speed = 5.f;
  PathLoop loopType = PathLoop::None;
  bool orientToPath = true;
  bool onStart = false;  // start moving when first started
  std::string endMessage;  // delivered to the object at the end of a route that does not loop; none when empty

  void SetPath(PathContainer* path);
  // Starts from the first waypoint (placing the object there).
  void StartMove();
  void Stop();
  void Pause();
  void Resume();
  bool isMoving() const { return moving_; }
  int currentPoint() const { return index_; }

  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  std::vector<Vec3> points_;
  int index_ = 0;
  int dir_ = 1;
  bool moving_ = false;
  bool paused_ = false;
};

}  // namespace eng
