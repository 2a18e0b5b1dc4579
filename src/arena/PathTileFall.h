// PathTileFall: the path gives way behind the runners, so a path round ends as a round on the
// hexagons does. Once a character has stood on a path tile (its Tile's animator has "isOnTile" set),
// the tile's surface reads as crumbling to the floor searches of the bots and the autopilot (its
// Hex's isDissapearing), and `fallDelay` seconds of game time later the tile drops away, with its
// colliders, under whoever is still on it. A path tile nobody has stood on stays.
// Not here: the touch itself (Tile), the tile's colours (PathTileLook).
#pragma once

#include "arena/Hex.h"
#include "arena/Tile.h"
#include "platform/engine/Component.h"

namespace crumble {

class PathTileFall : public Component {
 public:
  // ---- template settings
  Handle<Tile> tile;
  Handle<Hex> surface;  // the solid top's Hex, which the floor searches read
  float fallDelay = 2.5f;

  void Update() override;

 private:
  double touchedAt_ = -1.0;
};

}  // namespace crumble
