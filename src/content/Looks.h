// Looks: the meshes and materials the game scene's components are given, made from the checked data
// (GameData.h). Everything is procedural: a mesh is a shape name with numbers the renderer builds
// geometry from, a material a name and a colour.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/GameData.h"
#include "platform/engine/Rendering.h"
#include "platform/ui/Image.h"

namespace crumble {
class CharacterMeshManager;
}

namespace crumble::content {

struct ArenaLooks {
  std::vector<MeshRef> tileVariants;  // the four bevel variants
  MaterialRef yellow, white, water;
  MeshRef waterPlane;
};

struct CharacterLooks {
  std::vector<MeshRef> hyperCasual;  // by look name; entry 11 the zombie
  MeshRef stickman;
  MaterialRef base, skin, zombieSkin;
  std::vector<MaterialRef> stickmanColours;  // white, red, green, orange
  MaterialRef arrowBlue, arrowPlain;
  MeshRef arrow;
  MaterialRef markerBand, markerRim;  // the player's ring: a bright band on a wider dark rim
  MeshRef markerBandMesh, markerRimMesh;
};

[[nodiscard]] ArenaLooks MakeArenaLooks(const ArenaData& arena);
[[nodiscard]] CharacterLooks MakeCharacterLooks(const LooksData& looks);
// Fills the manager's settings from the looks.
void Dress(CharacterMeshManager& manager, const CharacterLooks& looks);
// The picture of look `name`: the mesh and material slots the player's character wears in it (the
// game scene's player template dressed by a CharacterMeshManager holding these looks). A name of no
// look gives what the manager falls back to: the first whole-body look.
[[nodiscard]] std::shared_ptr<const SpritePortrait> LookPortrait(const CharacterLooks& looks,
                                                                 const std::string& name);

}  // namespace crumble::content
