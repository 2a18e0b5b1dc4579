/*
 * Sets one random texture on a shared material at start.
 */
#include "game/arena/Terrain_ColorRandomizer.h"

#include "platform/engine/Random.h"

namespace crumble {

void Terrain_ColorRandomizer::Start() {
  if (Terrain_Tex.empty() || !Terrain) return;
  // The upper bound is exclusive: 3 variants give 0 to 2.
  const int k = random().Range(0, static_cast<int>(Terrain_Tex.size()));
  Terrain->SetTexture(kSlot, Terrain_Tex[static_cast<std::size_t>(k)]);
}

}  // namespace crumble
