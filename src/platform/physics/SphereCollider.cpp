/*
 * Turns the stored radius and the object's scale into a sphere: 0.5 at scale (1, -3, 2) gives 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

namespace crumble {

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  Refresh();
}

ShapeDesc SphereCollider::ShapeFor(Vec3 s) const {
  return ShapeDesc::Sphere(radius_ * std::fmax(std::abs(s.x), std::fmax(std::abs(s.y), std::abs(s.z))));
}

}  // namespace crumble
