// FloatingJoystick: an on-screen stick that appears where the finger goes down.
//
// Horizontal() and Vertical() are in [-1, 1] and together never leave the unit disc; up on the
// screen is a positive Vertical. Headless code sets them with SetInput. The desktop front end feeds
// a pointer: PointerDown (where UiHitTest found the joystick's area) places the stick's base there,
// PointerDrag moves the knob, and the values are the knob's offset from the base divided by the
// travel `radius`, cut to the unit disc; PointerUp, or the object being hidden, releases the stick
// (values 0, 0, nothing drawn).
// Units: radius in reference pixels of the root Canvas; pointer and drawing positions in screen
// pixels, top-left origin, y down.
// Not here: drawing (the renderer reads visible(), basePosition(), knobPosition(), radiusPixels()).
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

enum class JoystickAxes : std::uint8_t { Both, HorizontalOnly, VerticalOnly };

class FloatingJoystick final : public Component {
 public:
  float radius = 130.0f;
  float deadZone = 0.0f;  // a pointer offset below this fraction of the radius reads as 0, 0
  JoystickAxes axes = JoystickAxes::Both;
  // A snapped axis reads 0 within 22.5 degrees of the other axis, else its sign; the pair is then
  // cut to the unit disc, so a snapped diagonal reads about 0.707 on each axis.
  bool snapX = false;
  bool snapY = false;

  [[nodiscard]] float Horizontal() const noexcept { return value_.x; }
  [[nodiscard]] float Vertical() const noexcept { return value_.y; }
  [[nodiscard]] Vec2 Direction() const noexcept { return value_; }

  // Headless steering: the values as given, cut to the unit disc (no dead zone or snapping).
  void SetInput(Vec2 value) noexcept;

  // Returns false, doing nothing, while the joystick is hidden or disabled.
  bool PointerDown(Vec2 screenPos, Vec2 screenSize);
  void PointerDrag(Vec2 screenPos) noexcept;
  void PointerUp() noexcept;

  // ---- what the renderer draws (screen pixels)
  [[nodiscard]] bool visible() const noexcept { return held_; }
  [[nodiscard]] Vec2 basePosition() const noexcept { return base_; }
  [[nodiscard]] Vec2 knobPosition() const noexcept { return knob_; }
  [[nodiscard]] float radiusPixels() const noexcept { return radiusPixels_; }

  void OnDisable() override { PointerUp(); }

 private:
  Vec2 value_{0.0f};
  Vec2 base_{0.0f};
  Vec2 knob_{0.0f};
  float radiusPixels_ = 0.0f;
  bool held_ = false;
};

// `v` shortened to length 1 when longer.
[[nodiscard]] Vec2 ClampToUnitDisc(Vec2 v) noexcept;

}  // namespace crumble
