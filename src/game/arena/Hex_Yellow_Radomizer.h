// Hex_Yellow_Radomizer: gives a tile one of four mesh variants, drawn at random when the component
// first becomes active and again on each HexRandomizer() (the tile grid calls it for every tile it
// generates). Only the first four meshes of Hex_Yellow are used; a shorter list draws among those it has.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Rendering.h"

namespace crumble {

class Hex_Yellow_Radomizer : public Component {
 public:
  static constexpr int kVariants = 4;

  std::vector<MeshRef> Hex_Yellow;

  void Start() override { HexRandomizer(); }
  void HexRandomizer();
};

}  // namespace crumble
