// Camera: the point of view the world is drawn from.
//
// Units: the field of view is vertical, in degrees; clip planes are world units; the background
// colour is linear RGBA, 0 to 1. The camera looks along its Transform's forward (+z) with its up
// (+y), and world +x shows to the right, as for every other object of the runtime (Math.h).
// The matrices follow OpenGL conventions (view space looks down -z, clip depth -1 to 1); because the
// world frame is left-handed, the view matrix mirrors it, so triangle winding flips on the way.
// Not here: drawing, culling, render targets (the desktop renderer), choosing the main camera.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vec4 backgroundColor{0.5f, 0.75f, 0.95f, 1.0f};

  // Perspective projection for a viewport of `aspect` = width / height.
  [[nodiscard]] Mat4 ProjectionMatrix(float aspect) const noexcept;
  // World to view space, from the Transform's world position and rotation (its scale is ignored).
  [[nodiscard]] Mat4 ViewMatrix() const noexcept;
  // Where a world point lands on a screen of `screenSize` pixels: x, y in pixels from the top-left
  // corner, y down; z the distance in front of the camera along its forward (negative: behind it).
  [[nodiscard]] Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const noexcept;
  // The inverse: the world point at distance z in front of the camera that shows at pixel (x, y).
  [[nodiscard]] Vec3 ScreenToWorldPoint(Vec3 screen, Vec2 screenSize) const noexcept;
};

}  // namespace crumble
