// PathRunIntro: holds the path run's tile grid back until the countdown starts, then switches it on,
// so the grid is laid out and its path grows while the intro runs (Tiles starts when its object first
// becomes active). Subscribed to COUNTDOWN_STARTED while enabled.
// Not here: the grid itself (Tiles), the start row the characters wait on (content).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class PathRunIntro : public Component {
 public:
  Handle<GameObject> grid;  // the inactive object that carries Tiles

  // Heard on COUNTDOWN_STARTED; a grid already shown stays as it is.
  void OnCountdownStarted();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace crumble
