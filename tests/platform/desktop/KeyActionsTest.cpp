/*
 * Runs a table of key presses through KeyActionOf and compares the action each one gives. Enter
 * depends most on its surroundings: with either Alt it toggles fullscreen, even while a field is
 * edited; without Alt it confirms, or does nothing during editing. The repeats of a held key tried
 * here give no action.
 */
#include "platform/desktop/KeyActions.h"

#include <gtest/gtest.h>

namespace crumble::desktop {
namespace {

TEST(KeyActions, TheDesktopsConventionsAndTheUiRequests) {
  struct Case {
    const char* what;
    SDL_Scancode code;
    Uint16 modifiers;
    bool repeat, editing;
    KeyAction action;
  } cases[] = {
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, false, false, KeyAction::ToggleFullscreen},
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false, false, KeyAction::ToggleFullscreen},
      {"Alt+Enter in a field", SDL_SCANCODE_RETURN, KMOD_RALT, false, true, KeyAction::ToggleFullscreen},
      {"Escape", SDL_SCANCODE_ESCAPE, KMOD_NONE, false, false, KeyAction::Back},
      {"the Back key", SDL_SCANCODE_AC_BACK, KMOD_NONE, false, false, KeyAction::Back},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, false, false, KeyAction::Confirm},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_SHIFT, false, false, KeyAction::Confirm},
      {"Enter ending a field's editing", SDL_SCANCODE_RETURN, KMOD_NONE, false, true, KeyAction::None},
      {"a held Escape repeating", SDL_SCANCODE_ESCAPE, KMOD_NONE, true, false, KeyAction::None},
      {"a held F11 repeating", SDL_SCANCODE_F11, KMOD_NONE, true, false, KeyAction::None},
      {"a letter", SDL_SCANCODE_A, KMOD_NONE, false, false, KeyAction::None},
  };
  // A failed row is reported under its name and the remaining rows still run.
  for (const Case& c : cases)
    EXPECT_EQ(KeyActionOf(c.code, c.modifiers, c.repeat, c.editing), c.action) << c.what;
}

}  // namespace
}  // namespace crumble::desktop
