/*
 * Joins the joystick to the character through two handles filled at different times, one in Start
 * and one by the game-start event. Update polls them each frame.
 */
#include "game/arena/PlayerInput.h"

#include "game/arena/PlayerController.h"
#include "game/core/EventManager.h"
#include "platform/engine/World.h"
#include "platform/ui/FloatingJoystick.h"

namespace crumble {

void PlayerInput::Start() {
  controller = HandleOf(gameObject().GetComponent<PlayerController>());
}

void PlayerInput::OnEnable() {
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &PlayerInput::FindJoystick);
}

void PlayerInput::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &PlayerInput::FindJoystick);
}

void PlayerInput::FindJoystick() {
  joystick = HandleOf(world().FindObjectOfType<FloatingJoystick>());
}

void PlayerInput::Update() {
  FloatingJoystick* stick = joystick.get();
  PlayerController* c = controller.get();
  // A handle is null until its lookup succeeds; returning here leaves the controller's last axes
  // in place.
  if (!stick || !c) return;
  c->Horizontal = stick->Horizontal();
  c->Vertical = stick->Vertical();
}

}  // namespace crumble
