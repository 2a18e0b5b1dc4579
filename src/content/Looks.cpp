#include "content/Looks.h"

#include "content/Figures.h"
#include "game/arena/CharacterMeshManager.h"

namespace crumble::content {

ArenaLooks MakeArenaLooks(const ArenaData& arena) {
  ArenaLooks l;
  // Tile meshes are in the tile model's units (world units / modelScale): a hexagonal prism around
  // the local z axis, from z = -thickness up to its top face at z = 0, a corner towards local ±y
  // (world ±z once the tile object is turned), sized to leave the drawn gap between neighbours.
  const float drawnRadius = (arena.tileRadius - arena.tileGap / 1.7320508f) / arena.modelScale;
  for (const auto& v : arena.variants)
    l.tileVariants.push_back(MakeMesh(v.name, HexPrismShape{.radius = drawnRadius,
                                                            .height = arena.tileThickness / arena.modelScale,
                                                            .bevel = v.bevel / arena.modelScale,
                                                            .variant = v.chamfer > 0.5f ? 3 : 0,
                                                            .upAxis = 2,
                                                            .cornerAxis = 1,
                                                            .topAtOrigin = true}));
  l.yellow = MakeMaterial("HexYellow", arena.yellow);
  l.white = MakeMaterial("HexWhite", arena.white);
  l.water = MakeMaterial("Water", arena.water);
  l.waterPlane =
      MakeMesh("Water", PlaneShape{.width = arena.waterSize, .depth = arena.waterSize, .waves = true});
  return l;
}

CharacterLooks MakeCharacterLooks(const LooksData& looks) {
  CharacterLooks l;
  for (std::size_t i = 0; i < looks.hyperCasual.size(); ++i) {
    const LooksData::Look& look = looks.hyperCasual[i];
    // The looks after the zombie carry their two material slots the other way round.
    l.hyperCasual.push_back(
        MakeMesh(look.name, FigureShape{.rig = RoundFigureRig(look.hat),
                                        .accent = look.accent,
                                        .clothingFirst = static_cast<int>(i) > looks.zombieIndex}));
  }
  l.stickman = MakeMesh(looks.stickmanMesh, FigureShape{.rig = StickFigureRig()});
  l.base = MakeMaterial("CharacterBase", looks.base);
  l.skin = MakeMaterial("CharacterSkin", looks.skin);
  l.zombieSkin = MakeMaterial("ZombieSkin", looks.zombieSkin);
  for (const auto& c : looks.stickman) l.stickmanColours.push_back(MakeMaterial(c.name, c.color));
  l.arrowBlue = MakeMaterial("ArrowBlue", looks.arrow);
  l.arrowPlain = MakeMaterial("ArrowPlain", Vec4(0.85f, 0.85f, 0.85f, 1.0f));
  l.arrow = MakeMesh("Arrow", ArrowShape{.radius = 0.15f, .height = 0.3f * 0.85f});
  // Around a character's feet (its capsule is 0.3 in radius), wide enough to show past the body.
  l.markerBand = MakeMaterial("MarkerBand", looks.markerBand);
  l.markerRim = MakeMaterial("MarkerRim", looks.markerRim);
  l.markerBandMesh = MakeMesh("MarkerBand", RingShape{.radius = 0.62f, .inner = 0.46f});
  l.markerRimMesh = MakeMesh("MarkerRim", RingShape{.radius = 0.72f, .inner = 0.38f});
  return l;
}

void Dress(CharacterMeshManager& manager, const CharacterLooks& looks) {
  manager.characterMeshes = looks.hyperCasual;
  manager.baseMaterial = looks.base;
  manager.skin = looks.skin;
  manager.zombieSkin = looks.zombieSkin;
  manager.stickmanMaterial = looks.stickmanColours;
}

std::shared_ptr<const SpritePortrait> LookPortrait(const CharacterLooks& looks, const std::string& name) {
  auto portrait = std::make_shared<SpritePortrait>();
  // As the player's templates are made (GameScene.cpp) and then dressed: the stickman body wears its
  // colour in its one slot, a whole-body look its mesh and the two slots the manager picks.
  const int colour = CharacterMeshManager::StickmanColour(name);
  if (colour >= 0 && static_cast<std::size_t>(colour) < looks.stickmanColours.size()) {
    portrait->mesh = looks.stickman;
    portrait->materials = {looks.stickmanColours[static_cast<std::size_t>(colour)]};
    return portrait;
  }
  if (looks.hyperCasual.empty()) return portrait;
  const int index = CharacterMeshManager::HyperCasualIndex(looks.hyperCasual, name);
  portrait->mesh = looks.hyperCasual[static_cast<std::size_t>(index)];
  const auto slots = CharacterMeshManager::HyperCasualSlots(index, looks.skin, looks.base, looks.zombieSkin);
  portrait->materials.assign(slots.begin(), slots.end());
  return portrait;
}

}  // namespace crumble::content
