/*
 * Keeps the direction whose probe end lies nearest the target; without a target the previous
 * result stays.
 */
#include "game/arena/Cube.h"

#include <limits>

#include "platform/engine/Log.h"

namespace crumble {

void Cube::FindDirection(const Transform& origin) {
  GameObject* target = closestObject.get();
  if (!target) return;
  const Vec3 from = origin.position();
  const Vec3 to = target->transform().position();
  float best = std::numeric_limits<float>::infinity();
  for (const Vec3 d : directions) {
    Log("Test");
    // Normalizing gives diagonals the same reach; otherwise (1, 0, 1) would go about 1.41 times as
    // far.
    const Vec3 end = from + glm::normalize(d) * searchTileRange;
    const float dist = glm::distance(end, to);
    if (dist <= best) {
      best = dist;
      closestDirection = d;
    }
  }
}

}  // namespace crumble
