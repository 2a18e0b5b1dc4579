/*
 * Multiplies full edges by the object's scale, drops signs and halves the result.
 */
#include "platform/physics/BoxCollider.h"

namespace crumble {

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  Refresh();
}

ShapeDesc BoxCollider::ShapeFor(Vec3 lossyScale) const {
  return ShapeDesc::Box(glm::abs(size_ * lossyScale) * 0.5f);
}

}  // namespace crumble
