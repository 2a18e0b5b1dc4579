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
// Several pointers at once: the mouse and each finger of a touch screen are presses of their own
// (a thumb on the joystick, the other on a button), each moved and let go by its own id; up to
// kMostPointers are followed, more go unheard. A joystick or button that one press holds ignores
// the others, and a press ending lets go only of what it holds.
// Units: screen pixels, top-left origin, y down. Main thread; no SDL or GL here, so tests drive it.
#pragma once

#include <array>
#include <cstdint>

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

// Which pointer an event comes from: the mouse, or a finger by its touch screen's finger id.
using PointerId = std::int64_t;
inline constexpr PointerId kMousePointer = -1;

class PointerInput {
 public:
  static constexpr float kDragStart = 12.0f;  // screen pixels a press moves before it is a drag
  static constexpr int kMostPointers = 10;    // fingers (and the mouse) followed at once

  explicit PointerInput(World& world) noexcept : world_(world) {}

  // A press by `pointer`; one already down is let go first (without a click), as its release was lost.
  void Down(Vec2 position, Vec2 screenSize, PointerId pointer = kMousePointer);
  // Moves and releases of a pointer that is not down do nothing.
  void Move(Vec2 position, Vec2 screenSize, PointerId pointer = kMousePointer);
  void Up(Vec2 position, Vec2 screenSize, PointerId pointer = kMousePointer);
  // Lets go of every held button (without a click) and held joystick: something else took the
  // screen, such as an ad.
  void Cancel();
  // Once a frame, after the events: applies the held steering keys, or when none is held the
  // gamepad's stick value (GamepadInput.h; zero at rest).
  void Steer(const SteerKeys& keys, Vec2 pad = Vec2(0.0f));

  // The field being edited, or null.
  [[nodiscard]] InputField* focusedField() const noexcept { return focused_.get(); }
  // The button the earliest held press holds, or null.
  [[nodiscard]] Button* pressedButton() const noexcept;

 private:
  // What one pointer that is down holds, from its press to its release.
  struct Press {
    bool down = false;
    PointerId pointer = kMousePointer;
    Handle<Button> pressed;
    Handle<FloatingJoystick> stick;
    Handle<DragArea> drag;  // the area under the press
    bool dragging = false;
    Vec2 last{0.0f};  // where the press was at the last move
    Vec2 downAt{0.0f};
  };
  [[nodiscard]] Press* Find(PointerId pointer) noexcept;
  [[nodiscard]] bool HeldByAnother(const Press& self, const Button* button,
                                   const FloatingJoystick* stick) const noexcept;
  static void LetGo(Press& press);  // without a click

  World& world_;
  std::array<Press, kMostPointers> presses_{};
  Handle<FloatingJoystick> keyStick_;  // the joystick the keys are steering, to let go of it
  Handle<InputField> focused_;
};

}  // namespace crumble::desktop
