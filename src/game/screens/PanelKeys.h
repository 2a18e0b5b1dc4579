// PanelKeys: what the UI's key requests (UiKeys.h: back from Escape or a Back key, confirm from Enter)
// do in the game scene. The content lists the screens top first; the first whose object is shown
// (active in the hierarchy) is the one on top, and only it answers: back presses its back button (a
// close, Later, NICE...) or runs its back action, confirm presses its main button (PLAY, CLAIM,
// CONTINUE...). A press goes through Button::Click, so a button that is not interactable, or hidden,
// takes nothing, and neither does a screen with no button for the request (the menu and the round
// ignore back: nothing there should be left by accident).
// Listens while enabled to the World's UiKeys, when the World has one.
// Not here: which key raises which request (the front ends), the screens themselves.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class Button;

class PanelKeys final : public Component {
 public:
  struct Screen {
    Handle<GameObject> shown;      // the screen counts while this object is active in the hierarchy
    Handle<Button> back;           // pressed by back, when set
    std::function<void()> onBack;  // else run by back, when set
    Handle<Button> confirm;        // pressed by confirm, when set
  };
  std::vector<Screen> screens;  // top first

  // The screen on top, or null when none of them shows.
  [[nodiscard]] const Screen* Top() const;
  void Back();
  void Confirm();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace crumble
