// BoxCollider: a box around the object (size in the object's local units, turned with the object).
#pragma once

#include "platform/physics/Collider.h"

namespace crumble {

class BoxCollider : public Collider {
 public:
  // Full edge lengths, local units.
  [[nodiscard]] Vec3 size() const noexcept { return size_; }
  void SetSize(Vec3 size);

 protected:
  [[nodiscard]] ShapeDesc ShapeFor(Vec3 lossyScale) const override;

 private:
  Vec3 size_{1.0f};
};

}  // namespace crumble
