/*
 * Scales a hexagonal prism's local sizes to world size, and pushes changed sizes to the core while
 * in the world.
 */
#include "platform/physics/HexCollider.h"

#include <cmath>

namespace crumble {

void HexCollider::SetRadius(float circumradius) {
  radius_ = circumradius;
  Refresh();
}

void HexCollider::SetHeight(float thickness) {
  height_ = thickness;
  Refresh();
}

ShapeDesc HexCollider::ShapeFor(Vec3 s) const {
  // At scale (2, 3, -4), radius 1 and height 0.4 become 4 and 1.2.
  return ShapeDesc::Hex(radius_ * std::fmax(std::abs(s.x), std::abs(s.z)), height_ * std::abs(s.y));
}

}  // namespace crumble
