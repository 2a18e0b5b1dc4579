// The order of the game's folders, lowest first: each includes only the ones before it. The core
// (the round, the profile, the event bus) hears nothing from above; the screens sit on everything.
#pragma once

#include "Layering.h"

namespace layering {

inline Layers GameLayers() {
  return {"game/core",        "game/arena",   "game/bots", "game/liveops",
          "game/progression", "game/screens", "content",   "app"};
}

}  // namespace layering
