// Button: a clickable UI object.
//
// Headless code and scripts click a button by calling Click(); the desktop front end calls it when a
// press and release land on the button (UiHitTest finds it). A click does nothing unless the button
// is interactable, enabled and its object active in the hierarchy.
// Not here: hit-testing (UiQuery.h), drawing, colour transitions (the renderer reads `pressed` and
// `interactable`).
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/ui/UiSignal.h"

namespace crumble {

class Button;

// Told of every click a button takes, before its listeners run (a recording of the player's presses
// listens). A World holds at most one, as a service (World::AddService).
struct ButtonClicks {
  std::function<void(Button&)> clicked;
};

class Button final : public Component {
 public:
  UiSignal<> onClick;
  bool interactable = true;
  bool pressed = false;  // a pointer is held down on it; set by the front end, cleared when disabled

  // Runs the onClick listeners in order, when clickable; returns whether it did.
  bool Click();
  [[nodiscard]] bool clickable() const noexcept { return interactable && isActiveAndEnabled(); }

  void OnDisable() override { pressed = false; }
};

}  // namespace crumble
