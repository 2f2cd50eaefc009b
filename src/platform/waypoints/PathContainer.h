#pragma once
// An ordered route of waypoints: the children of its object, in order, unless a list is given.
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"

namespace eng {

class PathContainer : public Component {
 public:
  std::vector<Ref<Transform>> waypoints;  // empty: the object's children
  std::vector<Vec3> Points() const;
};

}  // namespace eng
