// HexWrapper: a level-building command. Wrap() lays a copy of hexPrefab, as a child of this object,
// over every active piece of an imported model named "Hex_Purple..." whose parent is named
// "...Purple_Hex..."; the pieces themselves stay. The game never calls it while playing: the level
// builder runs it by hand (each run adds another set of tiles).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace crumble {

class HexWrapper : public Component {
 public:
  Template hexPrefab;

  void Wrap();
};

}  // namespace crumble
