// Bodies: the physics side of the game's objects (colliders, touch volumes, the character mover),
// kept in one place so the scene builders read as the objects they make.
#pragma once

#include "content/GameData.h"

namespace crumble {
class GameObject;
class World;
}  // namespace crumble

namespace crumble::content {

// The physics service for the arena, once per World.
void InstallPhysics(World& world, const ArenaData& arena);
// A tile's solid surface (its top at the object's origin) and the touch volume above it.
void AddTileBodies(GameObject& tile, const ArenaData& arena, int layer);
// The character mover; the character's origin is the capsule's centre.
void AddCharacterMover(GameObject& character, const TuningData& tuning, int layer);

}  // namespace crumble::content
