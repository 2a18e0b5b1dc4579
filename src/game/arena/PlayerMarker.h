// PlayerMarker: the ring at the player's feet that finds the player in any crowd, whatever look the
// player wears (most looks share the bots' body): a bright band of a colour no floor tile has, inside
// a dark rim, so it reads on yellow, white and crumbling tiles alike. It sits on a child of the
// player's character, so it follows the player and goes when the character does; it hides as soon
// as the player has died (ON_DIED), and it breathes gently (scale, game time) to catch the eye.
// Drawing only: no collider, no random draw, nothing play reads.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class PlayerMarker final : public Component {
 public:
  // ---- settings
  float pulse = 0.08f;        // how far the ring grows and shrinks, a share of its size
  float pulseSeconds = 1.2f;  // one breath, game seconds

  // Heard on ON_DIED: the marker's object is hidden.
  void Hide();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace crumble
