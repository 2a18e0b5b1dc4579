#include "platform/ui/Button.h"

namespace crumble {

bool Button::Click() {
  if (!clickable()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace crumble
