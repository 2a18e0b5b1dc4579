#include "content/Bodies.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/HexCollider.h"
#include "platform/physics/Physics.h"

namespace crumble::content {

void InstallPhysics(World& world, const ArenaData&) {
  (void)Physics::Of(world);
}

void AddTileBodies(GameObject& tile, const ArenaData& arena, int) {
  // The tile object is in model units with its local z up (GameScene.cpp), so sizes and offsets are
  // divided by the model scale and the offsets run along local z.
  const float k = arena.modelScale;
  auto& solid = tile.AddComponent<HexCollider>();
  solid.SetRadius(arena.tileRadius / k);
  solid.SetHeight(arena.tileThickness / k);
  solid.SetCenter(Vec3(0.0f, 0.0f, -arena.tileThickness * 0.5f / k));
  // The touch volume starts a little below the surface so a character standing on it (held a skin
  // width above) is inside it, and reaches triggerHeight above. It reaches as far out past the sides:
  // a character held on the tile's rim is held a skin width off it too, and touches the tile all the
  // same (else it could stand there for good on a tile that never crumbles).
  constexpr float kBelow = 0.05f;
  constexpr float kOut = 0.05f;
  constexpr float kCornerPerSide = 1.1547005f;  // corner radius over side distance: 1 / cos 30°
  auto& touch = tile.AddComponent<HexCollider>();
  touch.SetTrigger(true);
  touch.SetRadius((arena.tileRadius + kOut * kCornerPerSide) / k);
  touch.SetHeight((arena.triggerHeight + kBelow) / k);
  touch.SetCenter(Vec3(0.0f, 0.0f, (arena.triggerHeight - kBelow) * 0.5f / k));
}

void AddCharacterMover(GameObject& character, const TuningData& tuning, int) {
  auto& mover = character.AddComponent<CharacterController>();
  mover.SetHeight(tuning.moverHeight);
  mover.SetRadius(tuning.moverRadius);
  mover.SetSkinWidth(tuning.skinWidth);
  mover.SetStepOffset(tuning.stepOffset);
  mover.SetSlopeLimit(tuning.slopeLimit);
}

}  // namespace crumble::content
