/*
 * Runs a clickable button's click: the world's optional ButtonClicks hook first, then onClick's
 * listeners.
 */
#include "platform/ui/Button.h"

#include "platform/engine/World.h"

namespace crumble {

bool Button::Click() {
  if (!clickable()) return false;
  if (ButtonClicks* tap = world().Service<ButtonClicks>(); tap && tap->clicked) tap->clicked(*this);
  onClick.Invoke();
  return true;
}

}  // namespace crumble
