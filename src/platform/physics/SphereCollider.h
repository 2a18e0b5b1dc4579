// SphereCollider: a ball around the object; its radius follows the largest of the object's scales.
#pragma once

#include "platform/physics/Collider.h"

namespace crumble {

class SphereCollider : public Collider {
 public:
  [[nodiscard]] float radius() const noexcept { return radius_; }
  void SetRadius(float radius);

 protected:
  [[nodiscard]] ShapeDesc ShapeFor(Vec3 lossyScale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace crumble
