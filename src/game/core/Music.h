// Music: starts the background track when play begins, if sound is on at that moment. It sits on
// the object carrying the music's AudioSource (the track, looping and volume are that source's
// settings) and lives with the game scene, so each round's music starts afresh.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class Music : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // Heard on GAME_STARTED.
  void OnGameStarted();
};

}  // namespace crumble
