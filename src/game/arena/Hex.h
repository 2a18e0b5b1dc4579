// Hex: one floor tile. The first time a character (tag "Player" or "Bot") enters the tile's trigger
// volume the tile crumbles: the visible tile (the object's first child) dips along its local z and
// springs back, turns white at 0.5 s and the whole tile, colliders included, goes at 1.25 s.
// Later touches change nothing; a tile never comes back within a round. The crumble sound plays only
// when the player set the tile off. A tile without a child stays, marked as crumbling.
// Times are seconds of game time; the dip is in the visible tile's local units.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class Hex final : public Component {
 public:
  static constexpr float kDipDepth = -0.002f;
  static constexpr float kDipSeconds = 0.2f;

  bool isDissapearing = false;  // read by the tile-seeking bot to skip crumbling tiles

  void OnTriggerEnter(Component& other) override;
  Sequence Dissapear(bool fromPlayer);
};

}  // namespace crumble
