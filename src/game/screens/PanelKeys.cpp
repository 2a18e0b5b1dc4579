/*
 * Routes the UI's back and confirm requests to one screen. Both handlers ask Top() afresh at each
 * request, so panels that open or close in between need no bookkeeping here.
 */
#include "game/screens/PanelKeys.h"

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiKeys.h"

namespace crumble {

const PanelKeys::Screen* PanelKeys::Top() const {
  for (const Screen& s : screens)
    if (const GameObject* o = s.shown.get(); o && o->activeInHierarchy()) return &s;
  return nullptr;
}

void PanelKeys::Back() {
  const Screen* top = Top();
  if (!top) return;
  // A set back button shuts out onBack even when its Click is refused; the action runs only for
  // screens without a button.
  if (Button* b = top->back.get()) {
    (void)b->Click();
  } else if (top->onBack) {
    top->onBack();
  }
}

void PanelKeys::Confirm() {
  const Screen* top = Top();
  if (!top) return;
  if (Button* b = top->confirm.get()) (void)b->Click();
}

void PanelKeys::OnEnable() {
  if (UiKeys* keys = world().Service<UiKeys>()) {
    keys->onBack.AddListener(*this, [this] { Back(); });
    keys->onConfirm.AddListener(*this, [this] { Confirm(); });
  }
}

void PanelKeys::OnDisable() {
  if (UiKeys* keys = world().Service<UiKeys>()) {
    keys->onBack.RemoveListenersOf(*this);
    keys->onConfirm.RemoveListenersOf(*this);
  }
}

}  // namespace crumble
