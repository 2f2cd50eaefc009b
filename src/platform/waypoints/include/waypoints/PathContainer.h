#pragma once
// An ordered route of waypoints: the children of its object, in order, unless a list is given.
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {

class PathContainer : public Component {
 public:
  // Empty: the object's children. Waypoints are scene objects that live as long as the path.
  std::vector<Transform*> waypoints;
  std::vector<Vec3> Points() const;
};

}  // namespace eng
