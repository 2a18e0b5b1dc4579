// HexCollider: a floor tile's solid hexagonal prism, the surface characters stand on. Its bounds are what
// the tile-seeking bot aims into (the tile's "mesh collider" bounds).
//
// The prism's axis is the world's vertical and it turns only with the object's heading (tiles lie
// flat). Pointy-topped: at zero heading a corner points along the object's forward (+z) and two flat
// sides face ±x. Units: local units of the object; the circumradius follows the larger of the x and z
// scales, the thickness the y scale.
#pragma once

#include "platform/physics/Collider.h"

namespace crumble {

class HexCollider : public Collider {
 public:
  // Centre to corner.
  [[nodiscard]] float radius() const noexcept { return radius_; }
  void SetRadius(float circumradius);
  // Top to bottom.
  [[nodiscard]] float height() const noexcept { return height_; }
  void SetHeight(float thickness);

 protected:
  [[nodiscard]] ShapeDesc ShapeFor(Vec3 lossyScale) const override;

 private:
  float radius_ = 1.0f;
  float height_ = 0.4f;
};

}  // namespace crumble
