// Tiles: a rectangular grid of tiles with a random path grown across it, the floor of the path run.
//
// When its object first becomes active (Start) it lays out rows × columns copies of tilePrefab, row r
// and column c at offset·(r, 0, c) from its own world position (rows run along world x, columns along
// world z), then grows a path from a random cell of row 0, one cell every 0.1 s of game time, until
// the path touches the last row. Each step moves forward (next row) or sideways within the row, never
// back a row, never onto a path cell, and never alongside an earlier stretch of the path. Every tile
// whose cell is on the path gets Tile::isTileOnPath; the tiles themselves decide what a touch does.
//
// Cells are Vec2 with x = row and y = column, always whole numbers; they index the grid truncated.
// Not here: touches (Tile), the tile's look (the template), anything outside the grid. Nothing else in
// the game refers to the grid or its path.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace crumble {

class Tiles : public Component {
 public:
  static constexpr float kStepSeconds = 0.1f;  // one path cell per step

  // ---- settings
  int rows = 2;     // at least 2, so every candidate cell lies inside the grid
  int columns = 2;  // at least 2
  // The tiles made at start-up, row-major: tiles[row * columns + column]. Use TileAt.
  std::vector<Handle<GameObject>> tiles;
  float offset = 1.0f;  // world units between neighbouring tiles
  Template tilePrefab;  // carries a Tile (its anim set), a Hex_Yellow_Radomizer, a trigger volume

  // ---- state
  Vec2 selectedIndex{0.0f};     // the head of the path, the cell added last
  std::vector<Vec2> paths;      // the path's cells in the order they were added
  std::vector<Vec2> neighbors;  // the candidates of the step in progress
  bool pathComplete = false;    // the path has a cell in the last row

  // The tile of (row, column), or null once it has been destroyed; the cell must lie in the grid.
  [[nodiscard]] GameObject* TileAt(int row, int column) const;
  [[nodiscard]] bool IsOnPath(Vec2 cell) const;

  // ---- the grid and its path, in the order Start runs them
  void SpawnGrid();
  void GenerateTile(Vec3 spawnPos, int x, int y);
  void InitializePath();
  // Appends the candidate cells of the head (x, y) to neighbors: sideways ones first, forward last.
  void BoundCheck(int x, int y);
  // One step of the path; the caller empties neighbors first.
  void PathGeneration();
  // Repeats the step every `delay` game seconds until pathComplete; the first step runs at once.
  Sequence PathGeneration(float delay);

  void Start() override;
};

}  // namespace crumble
