/*
 * Sizes a capsule from the scale along and across its chosen axis, while ShapeTurn supplies the
 * rotation separately. Each setter stores its value, then calls Refresh.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

namespace crumble {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  Refresh();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  Refresh();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  direction_ = direction;
  Refresh();
}

ShapeDesc CapsuleCollider::ShapeFor(Vec3 s) const {
  s = glm::abs(s);
  float along = s.y, across = std::fmax(s.x, s.z);
  if (direction_ == CapsuleDirection::X) {
    along = s.x;
    across = std::fmax(s.y, s.z);
  } else if (direction_ == CapsuleDirection::Z) {
    along = s.z;
    across = std::fmax(s.x, s.y);
  }
  const float r = radius_ * across;
  // Never shorter than its two caps: radius 0.5 and height 2 along y at scale (3, 1, 1) give r 1.5
  // and height 3.
  return ShapeDesc::Capsule(r, std::fmax(height_ * along, 2.0f * r));
}

Quat CapsuleCollider::ShapeTurn() const noexcept {
  // The core's capsules lie along their local y: turn y onto the chosen axis.
  switch (direction_) {
    case CapsuleDirection::X:
      // A capsule is the same at both ends, so only the axis matters.
      return glm::angleAxis(glm::radians(-90.0f), kWorldForward);
    case CapsuleDirection::Z:
      return glm::angleAxis(glm::radians(90.0f), kWorldRight);
    case CapsuleDirection::Y:
      break;
  }
  return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace crumble
