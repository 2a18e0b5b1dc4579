// KeyActions: what a key press means to the desktop front end beyond steering (PointerInput.h):
// the window's own conventions and the UI requests of UiKeys.h.
//
//   F11, Alt+Enter           toggle fullscreen
//   Escape, the Back key     "back" (PressBack)
//   Enter, keypad Enter      "confirm" (PressConfirm), unless a text field is being edited (Enter
//                            ends the editing there)
// Repeats of a held key mean nothing. Pure: no SDL calls, so tests read it directly.
// Not here: the ad overlay's own keys (AdOverlay.h), steering keys.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace crumble::desktop {

enum class KeyAction : std::uint8_t { None, ToggleFullscreen, Back, Confirm };

[[nodiscard]] KeyAction KeyActionOf(SDL_Scancode code, Uint16 modifiers, bool repeat,
                                    bool editingText) noexcept;

}  // namespace crumble::desktop
