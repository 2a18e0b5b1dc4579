// PathTileLook: shows a path-run tile's state through its renderer's material, so the path can be seen
// growing: the plain material off the path, `pathMaterial` once the tile's cell is on the path, and
// `litMaterial` once a character has stood on it ("isOnTile"), and `crumblingMaterial` (when set) once
// its surface reads as crumbling, just before it goes. It only reads the Tile, its Animator and the
// surface's Hex, after every frame's updates, and swaps the material when the state changes.
// The bots and the autopilot see the path as a player does: the tile's `surface` sits on
// `offPathLayer` while the tile is off the path, which their searches for floor do not look at, and
// moves to `floorLayer` once the tile is on it. Characters stand on either (a touch off the path
// drops them all the same).
// Not here: what a touch does (Tile), the path (Tiles).
#pragma once

#include <cstdint>

#include "game/arena/Tile.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Rendering.h"

namespace crumble {

class PathTileLook : public Component {
 public:
  // ---- template settings
  Handle<Tile> tile;
  Handle<Renderer> tileRenderer;  // the visible tile
  MaterialRef plainMaterial;
  MaterialRef pathMaterial;
  MaterialRef litMaterial;
  MaterialRef crumblingMaterial;
  Handle<GameObject> surface;  // the solid top that characters stand on
  int floorLayer = 0;
  int offPathLayer = 0;

  void LateUpdate() override;

 private:
  enum class Shown : std::uint8_t { Unset, Plain, Path, Lit, Crumbling };
  Shown shown_ = Shown::Unset;
};

}  // namespace crumble
