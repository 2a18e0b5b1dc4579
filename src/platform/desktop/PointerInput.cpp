/*
 * Turns presses, moves and releases into state on buttons, joysticks, drag areas and input fields.
 * Each pointer that is down owns one slot of presses_: Down claims it, Move and Up find it by id,
 * and LetGo clears it. UI objects are held through handles and tested for null at each use. Steer
 * works beside this through keyStick_ and gives way while a slot holds a joystick.
 */
#include "platform/desktop/PointerInput.h"

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble::desktop {

Vec2 SteerKeys::Value() const noexcept {
  // Opposite keys cancel: left and right together give x 0.
  const Vec2 v(static_cast<float>(right) - static_cast<float>(left),
               static_cast<float>(up) - static_cast<float>(down));
  return ClampToUnitDisc(v);
}

Vec2 PointsToPixels(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels) noexcept {
  // A window 540 points wide over 1080 pixels doubles x, so point 100 becomes pixel 200.
  const float sx = windowPoints.x > 0 ? drawablePixels.x / windowPoints.x : 1.0f;
  const float sy = windowPoints.y > 0 ? drawablePixels.y / windowPoints.y : 1.0f;
  return Vec2(point.x * sx, point.y * sy);
}

// The `down` test matters because a cleared slot carries the mouse's id and would otherwise match
// it.
PointerInput::Press* PointerInput::Find(PointerId pointer) noexcept {
  for (Press& p : presses_)
    if (p.down && p.pointer == pointer) return &p;
  return nullptr;
}

bool PointerInput::HeldByAnother(const Press& self, const Button* button,
                                 const FloatingJoystick* stick) const noexcept {
  for (const Press& p : presses_) {
    if (!p.down || &p == &self) continue;
    if ((button && p.pressed.get() == button) || (stick && p.stick.get() == stick)) return true;
  }
  return false;
}

// The stick and button are told before the slot is reset, since the reset drops the handles that
// reach them. The reset also frees the slot for another pointer.
void PointerInput::LetGo(Press& press) {
  if (FloatingJoystick* stick = press.stick.get()) stick->PointerUp();
  if (Button* button = press.pressed.get()) button->pressed = false;
  press = Press{};
}

Button* PointerInput::pressedButton() const noexcept {
  for (const Press& p : presses_)
    if (p.down && p.pressed) return p.pressed.get();
  return nullptr;
}

void PointerInput::Down(Vec2 position, Vec2 screenSize, PointerId pointer) {
  if (Press* lost = Find(pointer)) LetGo(*lost);
  Press* press = nullptr;
  for (Press& p : presses_)
    if (!p.down) {
      press = &p;
      break;
    }
  if (!press) return;
  const UiHit hit = UiHitTest(world_, position, screenSize);
  if (InputField* field = focused_.get(); field && field != hit.inputField) {
    field->focused = false;  // the renderer that edits it commits the text when it sees this
    focused_.Reset();
  }
  // The slot is taken even when the press hits nothing. The early returns below leave it holding
  // no button or stick, though it can still drag its area.
  press->down = true;
  press->pointer = pointer;
  press->drag = HandleOf(hit.drag);
  press->downAt = press->last = position;
  if (hit.button && hit.button->clickable()) {
    if (HeldByAnother(*press, hit.button, nullptr)) return;
    press->pressed = HandleOf(hit.button);
    hit.button->pressed = true;
  } else if (hit.joystick) {
    if (HeldByAnother(*press, nullptr, hit.joystick)) return;
    // Held only if the joystick accepts the press; otherwise later moves do not reach it.
    if (hit.joystick->PointerDown(position, screenSize)) press->stick = HandleOf(hit.joystick);
  } else if (hit.inputField && hit.inputField->editable()) {
    hit.inputField->focused = true;
    focused_ = HandleOf(hit.inputField);
  }
}

void PointerInput::Move(Vec2 position, Vec2 screenSize, PointerId pointer) {
  Press* press = Find(pointer);
  if (!press) return;
  if (FloatingJoystick* stick = press->stick.get()) stick->PointerDrag(position);
  if (DragArea* area = press->drag.get(); area && !press->stick) {
    // Measured from where the press began, so slow moves add up: three of 5 pixels in one
    // direction make 15 and pass the 12. Once set, dragging lasts until the release, even if the
    // pointer comes back.
    if (!press->dragging && glm::length(position - press->downAt) > kDragStart) {
      press->dragging = true;
      if (Button* button = press->pressed.get()) button->pressed = false;
      press->pressed.Reset();  // a drag is no click
    }
    if (press->dragging) {
      const RectTransform* rect = area->gameObject().GetComponent<RectTransform>();
      // `last` stays at the press point until the drag starts, so the first call carries the whole
      // distance moved and the area does not lag behind the pointer.
      area->Drag(position - press->last, rect ? rect->Place(screenSize).scale : Vec2(1.0f));
      press->last = position;
      return;
    }
  }
  if (Button* button = press->pressed.get()) {
    const UiHit hit = UiHitTest(world_, position, screenSize);
    // Only the flag changes when the pointer slides off; the handle stays, so sliding back shows
    // the button pressed again.
    button->pressed = hit.button == button && button->clickable();
  }
}

void PointerInput::Up(Vec2 position, Vec2 screenSize, PointerId pointer) {
  Press* press = Find(pointer);
  if (!press) return;
  Button* button = press->pressed.get();
  press->pressed.Reset();
  // The slot is freed before Click runs, so whatever the click sets off finds this press already
  // over.
  LetGo(*press);
  if (!button) return;
  button->pressed = false;
  const UiHit hit = UiHitTest(world_, position, screenSize);
  if (hit.button == button) button->Click();  // Click itself refuses a button that stopped taking input
}

void PointerInput::Cancel() {
  // Free slots hold empty handles, so for them this is a plain reset. The focused field keeps its
  // focus.
  for (Press& p : presses_) LetGo(p);
}

void PointerInput::Steer(const SteerKeys& keys, Vec2 pad) {
  // keyStick_ is kept here, so once the pointer lets go the next call either steers that joystick
  // again or centres it.
  for (const Press& p : presses_)
    if (p.down && p.stick) return;  // a pointer has the stick
  const bool padHeld = pad != Vec2(0.0f);
  // While a field is being edited, keys and pad do not steer, and a joystick they were holding is
  // centred below.
  if ((keys.any() || padHeld) && !focused_) {
    FloatingJoystick* stick = keyStick_.get();
    // The world is searched only when the remembered joystick is gone or inactive, not on each
    // frame of steering.
    if (!stick || !stick->isActiveAndEnabled()) {
      std::vector<FloatingJoystick*> sticks;
      world_.FindObjectsOfType<FloatingJoystick>(sticks);
      stick = nullptr;
      for (FloatingJoystick* s : sticks)
        if (s->isActiveAndEnabled()) {
          stick = s;
          break;
        }
      keyStick_ = HandleOf(stick);
    }
    if (stick) stick->SetInput(keys.any() ? keys.Value() : ClampToUnitDisc(pad));
  } else if (FloatingJoystick* stick = keyStick_.get()) {
    // Centred once and then forgotten, so later calls at rest leave the joystick alone.
    stick->SetInput(Vec2(0.0f));
    keyStick_.Reset();
  }
}

}  // namespace crumble::desktop
