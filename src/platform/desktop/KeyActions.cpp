/*
 * Tests one key press against the actions in a fixed order and returns the first match.
 */
#include "platform/desktop/KeyActions.h"

namespace crumble::desktop {

KeyAction KeyActionOf(SDL_Scancode code, Uint16 modifiers, bool repeat, bool editingText) noexcept {
  if (repeat) return KeyAction::None;
  const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
  // Checked before Confirm and regardless of editing, so Alt+Enter toggles the window even in a
  // text field.
  if (code == SDL_SCANCODE_F11 || (enter && (modifiers & KMOD_ALT) != 0)) return KeyAction::ToggleFullscreen;
  if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK) return KeyAction::Back;
  if (enter && !editingText) return KeyAction::Confirm;
  return KeyAction::None;
}

}  // namespace crumble::desktop
