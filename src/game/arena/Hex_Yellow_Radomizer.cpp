/*
 * Swaps the mesh on the object's own MeshFilter for a randomly indexed one; without a filter or
 * meshes nothing changes.
 */
#include "game/arena/Hex_Yellow_Radomizer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace crumble {

void Hex_Yellow_Radomizer::HexRandomizer() {
  auto* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter || Hex_Yellow.empty()) return;
  // Six meshes give 4, two give 2.
  const int count = std::min(kVariants, static_cast<int>(Hex_Yellow.size()));
  filter->mesh = Hex_Yellow[static_cast<std::size_t>(random().Range(0, count))];
}

}  // namespace crumble
