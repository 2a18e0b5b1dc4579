// UiKeys: the UI requests that come from keys rather than from a pointer on a widget: "back"
// (Escape, a phone's Back key, a gamepad's B) and "confirm" (Enter outside a text field, a gamepad's
// A). The front ends raise them; the game listens and decides what they do (close the top panel,
// press the panel's main button).
//
// A World holds at most one, as a service (World::AddService); a World without one ignores the keys.
// Main thread only, like the whole runtime.
#pragma once

#include "platform/engine/World.h"
#include "platform/ui/UiSignal.h"

namespace crumble {

struct UiKeys {
  UiSignal<> onBack;
  UiSignal<> onConfirm;
};

// Raise the request on `world`'s UiKeys, if it has one. Returns whether a UiKeys was there.
inline bool PressBack(World& world) {
  UiKeys* keys = world.Service<UiKeys>();
  if (keys == nullptr) return false;
  keys->onBack.Invoke();
  return true;
}
inline bool PressConfirm(World& world) {
  UiKeys* keys = world.Service<UiKeys>();
  if (keys == nullptr) return false;
  keys->onConfirm.Invoke();
  return true;
}

}  // namespace crumble
