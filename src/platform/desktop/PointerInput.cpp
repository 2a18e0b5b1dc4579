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
  const Vec2 v(static_cast<float>(right) - static_cast<float>(left),
               static_cast<float>(up) - static_cast<float>(down));
  return ClampToUnitDisc(v);
}

Vec2 PointsToPixels(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels) noexcept {
  const float sx = windowPoints.x > 0 ? drawablePixels.x / windowPoints.x : 1.0f;
  const float sy = windowPoints.y > 0 ? drawablePixels.y / windowPoints.y : 1.0f;
  return Vec2(point.x * sx, point.y * sy);
}

void PointerInput::Down(Vec2 position, Vec2 screenSize) {
  const UiHit hit = UiHitTest(world_, position, screenSize);
  if (InputField* field = focused_.get(); field && field != hit.inputField) {
    field->focused = false;  // the renderer that edits it commits the text when it sees this
    focused_.Reset();
  }
  drag_ = HandleOf(hit.drag);
  dragging_ = false;
  downAt_ = last_ = position;
  if (hit.button && hit.button->clickable()) {
    pressed_ = HandleOf(hit.button);
    hit.button->pressed = true;
  } else if (hit.joystick) {
    if (hit.joystick->PointerDown(position, screenSize)) stick_ = HandleOf(hit.joystick);
  } else if (hit.inputField && hit.inputField->editable()) {
    hit.inputField->focused = true;
    focused_ = HandleOf(hit.inputField);
  }
}

void PointerInput::Move(Vec2 position, Vec2 screenSize) {
  if (FloatingJoystick* stick = stick_.get()) stick->PointerDrag(position);
  if (DragArea* area = drag_.get(); area && !stick_) {
    if (!dragging_ && glm::length(position - downAt_) > kDragStart) {
      dragging_ = true;
      if (Button* button = pressed_.get()) button->pressed = false;
      pressed_.Reset();  // a drag is no click
    }
    if (dragging_) {
      const RectTransform* rect = area->gameObject().GetComponent<RectTransform>();
      area->Drag(position - last_, rect ? rect->Place(screenSize).scale : Vec2(1.0f));
      last_ = position;
      return;
    }
  }
  if (Button* button = pressed_.get()) {
    const UiHit hit = UiHitTest(world_, position, screenSize);
    button->pressed = hit.button == button && button->clickable();
  }
}

void PointerInput::Up(Vec2 position, Vec2 screenSize) {
  if (FloatingJoystick* stick = stick_.get()) stick->PointerUp();
  stick_.Reset();
  drag_.Reset();
  dragging_ = false;
  Button* button = pressed_.get();
  pressed_.Reset();
  if (!button) return;
  button->pressed = false;
  const UiHit hit = UiHitTest(world_, position, screenSize);
  if (hit.button == button) button->Click();  // Click itself refuses a button that stopped taking input
}

void PointerInput::Cancel() {
  if (FloatingJoystick* stick = stick_.get()) stick->PointerUp();
  stick_.Reset();
  drag_.Reset();
  dragging_ = false;
  if (Button* button = pressed_.get()) button->pressed = false;
  pressed_.Reset();
}

void PointerInput::Steer(const SteerKeys& keys, Vec2 pad) {
  if (stick_) return;  // the pointer has the stick
  const bool padHeld = pad != Vec2(0.0f);
  if ((keys.any() || padHeld) && !focused_) {
    FloatingJoystick* stick = keyStick_.get();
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
    stick->SetInput(Vec2(0.0f));
    keyStick_.Reset();
  }
}

}  // namespace crumble::desktop
