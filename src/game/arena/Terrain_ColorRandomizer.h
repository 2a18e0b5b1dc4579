// Terrain_ColorRandomizer: when first active, puts one of its texture variants, drawn at random, into
// the "_MainTex" slot of the terrain's shared material, so the terrain around the water changes colour
// from round to round. Nothing happens afterwards. With no variants or no material it does nothing.
#pragma once

#include <vector>

#include "game/arena/TexturedMaterial.h"
#include "platform/engine/Component.h"

namespace crumble {

class Terrain_ColorRandomizer : public Component {
 public:
  static constexpr const char* kSlot = "_MainTex";

  std::vector<TextureRef> Terrain_Tex;  // the variants; should not be empty
  TexturedMaterialRef Terrain;          // shared by every terrain piece

  void Start() override;
};

}  // namespace crumble
