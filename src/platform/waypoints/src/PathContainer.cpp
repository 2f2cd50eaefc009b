/*
 * Reads waypoint positions at the moment of the call; a list holding only nulls gives no points,
 * not the children.
 */
#include "waypoints/PathContainer.h"

#include "core/SceneObject.h"

namespace eng {

std::vector<Vec3> PathContainer::Points() const {
  std::vector<Vec3> out;
  if (!waypoints.empty()) {
    for (Transform* t : waypoints)
      if (t) out.push_back(t->position());
    return out;
  }
  for (Transform* c : transform().children()) out.push_back(c->position());
  return out;
}

}  // namespace eng
