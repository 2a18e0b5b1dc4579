/*
 * Turns pointer positions into a stick value. PointerDown fixes the base and the radius in pixels,
 * PointerDrag measures from that base and does nothing unless the stick is held, and PointerUp
 * zeroes the value.
 */
#include "platform/ui/FloatingJoystick.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
namespace {
// sin(22.5 degrees): an axis whose share of the offset is smaller lies within 22.5 degrees of the other.
constexpr float kSnapShare = 0.38268343f;

float Snap(float axis, float length) noexcept {
  if (std::fabs(axis) < kSnapShare * length) return 0.0f;
  return axis > 0 ? 1.0f : -1.0f;
}
}  // namespace

Vec2 ClampToUnitDisc(Vec2 v) noexcept {
  const float len2 = glm::dot(v, v);
  return len2 > 1.0f ? v / std::sqrt(len2) : v;
}

void FloatingJoystick::SetInput(Vec2 value) noexcept {
  value_ = ClampToUnitDisc(value);
}

bool FloatingJoystick::PointerDown(Vec2 screenPos, Vec2 screenSize) {
  if (!isActiveAndEnabled()) return false;
  const Canvas* canvas = RootCanvasOf(gameObject());
  radiusPixels_ = radius * (canvas ? canvas->ScaleFactor(screenSize) : 1.0f);
  held_ = true;
  base_ = knob_ = screenPos;
  value_ = Vec2(0.0f);
  return true;
}

void FloatingJoystick::PointerDrag(Vec2 screenPos) noexcept {
  if (!held_ || radiusPixels_ <= 0) return;
  const Vec2 offset = screenPos - base_;
  Vec2 v = ClampToUnitDisc(Vec2(offset.x, -offset.y) / radiusPixels_);  // screen y runs down
  const float length = std::sqrt(glm::dot(v, v));
  if (length < deadZone) v = Vec2(0.0f);
  if (axes == JoystickAxes::VerticalOnly) v.x = 0.0f;
  if (axes == JoystickAxes::HorizontalOnly) v.y = 0.0f;
  // The zero test matters: with no offset at all, Snap(0, 0) would return -1. With both snaps on,
  // (0.9, 0.3) has length 0.949 and threshold 0.363, so it becomes (1, 0).
  if (snapX && v.x != 0.0f) v.x = Snap(v.x, length);
  if (snapY && v.y != 0.0f) v.y = Snap(v.y, length);
  value_ = ClampToUnitDisc(v);
  // The knob is placed from the final value, so after snapping or clamping it can sit away from
  // the finger.
  knob_ = base_ + Vec2(value_.x, -value_.y) * radiusPixels_;
}

void FloatingJoystick::PointerUp() noexcept {
  held_ = false;
  value_ = Vec2(0.0f);
  knob_ = base_;
}

}  // namespace crumble
