// PathArenaContent: the path run, the second arena (data/arenas/path.json, `--arena path`).
//
// The file holds what every arena holds (tile size, middle, player spawn, one layer giving the floor's
// height, water, look; read by LoadArena) and a "grid" section read here:
//   rows, columns, offset    the Tiles grid: row r, column c at origin + offset·(r, 0, c)
//   origin                   world x, z of cell (0, 0); the floor's height is layers[0].top
//   pathColor, litColor      path tiles as the path reaches them, and once a character stood on them
//   playerColumn, botColumns where the characters wait: on the start row, one row before row 0,
//                            in line with those columns of row 0
//   spawnHeight              the characters' centres above the floor
//   graceSeconds, collapseSeconds, warnSeconds   how the path gives way behind the runners
//                            (PathCollapse); each optional
// The start row is a row of the grid's own tiles, safe from the start (no touch drops them); it gives
// way with the path's first cell (PathCollapse), so everyone leaves it for the path; the grid itself is
// switched on when the countdown starts (PathRunIntro), and its path grows, visibly, while the intro runs.
// Units: world units. Loading throws DataError with the file, the key path and what is wrong.
// Not here: choosing the arena (the app's --arena, the menu's switch), the roster and the player's
// character (they take the spawn points handed back here).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/Looks.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace crumble {
class Tiles;
}

namespace crumble::content {

struct PathGridData {
  int rows = 12;
  int columns = 7;
  float offset = 1.45f;
  Vec2 origin{0.0f};  // world x, z of cell (0, 0)
  float floorY = 0;   // layers[0].top
  Vec4 pathColor{1.0f}, litColor{1.0f};
  int playerColumn = 0;
  std::vector<int> botColumns;
  float spawnHeight = 0.68f;
  // The path gives way from its first cell on (PathCollapse), graceSeconds after play begins, its
  // last cell collapseSeconds after the first; a cell reads as crumbling warnSeconds before it goes.
  float graceSeconds = 3.0f;
  float collapseSeconds = 40.0f;
  float warnSeconds = 1.0f;

  // World position of a cell's floor; row −1 is the start row.
  [[nodiscard]] Vec3 CellPosition(int row, int column) const noexcept {
    return Vec3(origin.x + offset * static_cast<float>(row), floorY,
                origin.y + offset * static_cast<float>(column));
  }
  [[nodiscard]] Vec3 PlayerSpawn() const noexcept {
    return CellPosition(-1, playerColumn) + Vec3(0, spawnHeight, 0);
  }
  [[nodiscard]] std::vector<Vec3> BotSpawns() const;
};

// The "grid" section of an arena file already read by LoadArena; none when the file has no grid
// (the hexagon arena). The player spawn of `arena` must stand over the start row's player column.
[[nodiscard]] std::optional<PathGridData> ReadPathGrid(const DataNode& root, const ArenaData& arena);
[[nodiscard]] std::optional<PathGridData> LoadPathGrid(const std::filesystem::path& dataDir,
                                                       const std::string& arenaName, const ArenaData& arena);

// The grid's tile: a Tile (with its Animator) and its touch volume, the hexagon floor's mesh randomiser
// and look, a PathTileLook showing the path, and the solid surface on a child of its own that carries
// a Hex which never hears a touch (so the tile-seeking bots seek the tile, and a touch never crumbles
// it: the path gives way through PathCollapse);
// tag "Hex", the tile layer.
[[nodiscard]] Template MakePathTileTemplate(const ArenaData& arena, const ArenaLooks& looks,
                                            const PathGridData& grid);

struct PathArena {
  GameObject* root = nullptr;  // "PathArena", with the PathRunIntro
  GameObject* grid = nullptr;  // "Tiles", inactive until the countdown starts
  Tiles* tiles = nullptr;
  std::vector<GameObject*> startRow;
  Vec3 playerSpawn{0.0f};
  std::vector<Vec3> botSpawns;  // world positions, in botColumns order
};

// Builds the path run's floor as root objects of the current scene (call inside its construction
// scope): the start row of the grid's own tiles, on the path from the start, and the grid.
PathArena BuildPathArena(World& world, const ArenaData& arena, const ArenaLooks& looks,
                         const PathGridData& grid);

// The countdown's word on the path run: which tiles keep a character safe, and that they give way from
// the start ("countDawnPanel/pathHint", shown with the countdown). Call while the scene is built,
// after the round's screens.
void AddPathHint(World& world, GameObject& canvas);

}  // namespace crumble::content
