// CapsuleCollider: a capsule along one of the object's axes (y by default). Height is tip to tip; the
// radius follows the larger scale across the axis, the height the scale along it.
#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace crumble {

enum class CapsuleDirection : std::uint8_t { X, Y, Z };

class CapsuleCollider : public Collider {
 public:
  [[nodiscard]] float radius() const noexcept { return radius_; }
  void SetRadius(float radius);
  [[nodiscard]] float height() const noexcept { return height_; }
  void SetHeight(float height);
  [[nodiscard]] CapsuleDirection direction() const noexcept { return direction_; }
  void SetDirection(CapsuleDirection direction);

 protected:
  [[nodiscard]] ShapeDesc ShapeFor(Vec3 lossyScale) const override;
  [[nodiscard]] Quat ShapeTurn() const noexcept override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

}  // namespace crumble
