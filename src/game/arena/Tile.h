// Tile: one tile of the path run's grid (Tiles). A character (tagged "Player" or "Bot") entering its
// trigger volume either lights it, when its cell is on the path (the animation boolean "isOnTile"),
// or hides the tile with its colliders and children, so the character falls. A hidden tile never
// comes back, even when the path later reaches its cell.
// Not here: the path (Tiles sets isTileOnPath), the tile's look (its template).
#pragma once

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace crumble {

class Tile : public Component {
 public:
  bool isDissapearing = false;  // kept for the template; nothing reads or writes it
  bool isWalkable = false;      // kept for the template; nothing reads or writes it
  bool isTileOnPath = false;    // set by Tiles once the cell is on the path
  Handle<Animator> anim;        // template setting: the tile's animation parameters

  void OnTriggerEnter(Component& other) override;
};

}  // namespace crumble
