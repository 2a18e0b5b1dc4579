// PointerInput: what the mouse, a finger and the keyboard do to the UI of a World.
//
// A press goes to the topmost thing UiHitTest finds: a clickable Button is held pressed (its
// `pressed` flag shows while the pointer stays over it) and clicked when the release lands on it
// again; a FloatingJoystick puts its stick where the pointer went down and follows the drag; an
// editable InputField takes the focus. A press anywhere else ends the editing of a focused field.
// Steering keys (arrows and WASD), else a gamepad's stick, drive the joystick that is shown, unless
// the pointer holds it.
// A press inside a DragArea that moves more than kDragStart pixels becomes a drag of that area: a
// button it went down on is let go without a click, and each later move drags the area.
// Units: screen pixels, top-left origin, y down. Main thread; no SDL or GL here, so tests drive it.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace crumble {
class Button;
class DragArea;
class FloatingJoystick;
class InputField;
class World;
}  // namespace crumble

namespace crumble::desktop {

// Which steering keys are held.
struct SteerKeys {
  bool left = false, right = false, up = false, down = false;
  [[nodiscard]] bool any() const noexcept { return left || right || up || down; }
  // x right, y up, cut to the unit disc (a diagonal reads about 0.707 on each axis).
  [[nodiscard]] Vec2 Value() const noexcept;
};

// A pointer position in window points as drawable pixels: the same on most screens, larger by the
// screen's density on high-density ones (the UI lays out and hit-tests in pixels). A window with no
// size yet maps one to one.
[[nodiscard]] Vec2 PointsToPixels(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels) noexcept;

class PointerInput {
 public:
  static constexpr float kDragStart = 12.0f;  // screen pixels a press moves before it is a drag

  explicit PointerInput(World& world) noexcept : world_(world) {}

  void Down(Vec2 position, Vec2 screenSize);
  void Move(Vec2 position, Vec2 screenSize);
  void Up(Vec2 position, Vec2 screenSize);
  // Lets go of a held button (without a click) and of a held joystick: something else took the
  // screen, such as an ad.
  void Cancel();
  // Once a frame, after the events: applies the held steering keys, or when none is held the
  // gamepad's stick value (GamepadInput.h; zero at rest).
  void Steer(const SteerKeys& keys, Vec2 pad = Vec2(0.0f));

  // The field being edited, or null.
  [[nodiscard]] InputField* focusedField() const noexcept { return focused_.get(); }
  [[nodiscard]] Button* pressedButton() const noexcept { return pressed_.get(); }

 private:
  World& world_;
  Handle<Button> pressed_;
  Handle<FloatingJoystick> stick_;
  Handle<FloatingJoystick> keyStick_;  // the joystick the keys are steering, to let go of it
  Handle<InputField> focused_;
  Handle<DragArea> drag_;  // the area under the press, until the release
  bool dragging_ = false;
  Vec2 last_{0.0f};  // where the press was at the last move
  Vec2 downAt_{0.0f};
};

}  // namespace crumble::desktop
