#include "game/arena/Tiles.h"

#include <algorithm>
#include <cstddef>

#include "game/arena/Hex_Yellow_Radomizer.h"
#include "game/arena/Tile.h"
#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace crumble {

namespace {

// Built by appending rather than "(" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before
// a temporary string.
[[nodiscard]] std::string CellText(Vec2 cell) {
  std::string text = "(";
  text += std::to_string(static_cast<int>(cell.x));
  text += ", ";
  text += std::to_string(static_cast<int>(cell.y));
  text += ')';
  return text;
}

}  // namespace

void Tiles::Start() {
  tiles.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nullptr);
  SpawnGrid();
  InitializePath();
  StartSequence(PathGeneration(kStepSeconds));
}

GameObject* Tiles::TileAt(int row, int column) const {
  CRUMBLE_ASSERT(row >= 0 && row < rows && column >= 0 && column < columns,
                 "a cell outside the grid: keep rows and columns at 2 or more");
  return tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column)]
      .get();
}

bool Tiles::IsOnPath(Vec2 cell) const {
  return std::find(paths.begin(), paths.end(), cell) != paths.end();
}

void Tiles::SpawnGrid() {
  const Vec3 origin = transform().position();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      GenerateTile(Vec3(offset * static_cast<float>(r), 0.0f, offset * static_cast<float>(c)) + origin, r, c);
}

void Tiles::GenerateTile(Vec3 spawnPos, int x, int y) {
  // Instantiate without a rotation argument: the copy keeps the rotation its template gives it.
  GameObject& tile = world().Instantiate(tilePrefab);
  tile.transform().SetPosition(spawnPos);
  tiles[static_cast<std::size_t>(x) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(y)] =
      tile.handle();
  tile.SetName("X: " + std::to_string(x) + " Y: " + std::to_string(y));
  // The randomiser sits on the tile or on its visible child, wherever the template put the mesh.
  if (auto* randomizer = tile.GetComponentInChildren<Hex_Yellow_Radomizer>()) randomizer->HexRandomizer();
  tile.transform().SetParent(&transform(), true);
}

void Tiles::InitializePath() {
  selectedIndex = Vec2(0.0f, static_cast<float>(random().Range(0, columns)));
  paths.push_back(selectedIndex);
}

void Tiles::BoundCheck(int x, int y) {
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // Row 0 is left straight ahead; above it, sideways moves are offered before the forward one.
  if (x > 0) {
    if (y == 0) {
      neighbors.emplace_back(fx, 1.0f);
    } else if (y == columns - 1) {
      neighbors.emplace_back(fx, fy - 1.0f);
    } else {
      neighbors.emplace_back(fx, fy + 1.0f);
      neighbors.emplace_back(fx, fy - 1.0f);
    }
  }
  neighbors.emplace_back(fx + 1.0f, fy);
}

void Tiles::PathGeneration() {
  BoundCheck(static_cast<int>(selectedIndex.x), static_cast<int>(selectedIndex.y));
  if (neighbors.empty()) return;

  std::vector<Vec2> remaining;
  remaining.reserve(neighbors.size());
  for (const Vec2 candidate : neighbors) {
    if (IsOnPath(candidate)) continue;
    // A sideways cell whose cell behind is an earlier path cell would run alongside the path.
    const Vec2 behind(candidate.x - 1.0f, candidate.y);
    if (behind == selectedIndex || !IsOnPath(behind)) remaining.push_back(candidate);
  }
  for (const Vec2 candidate : remaining) Log("Path candidate " + CellText(candidate));
  CRUMBLE_ASSERT(!remaining.empty(), "the forward cell always remains: rows must grow by one per step");

  selectedIndex = remaining[static_cast<std::size_t>(random().Range(0, static_cast<int>(remaining.size())))];
  paths.push_back(selectedIndex);

  for (const Vec2 cell : paths) {
    if (GameObject* tile = TileAt(static_cast<int>(cell.x), static_cast<int>(cell.y)))
      if (auto* t = tile->GetComponent<Tile>()) t->isTileOnPath = true;
  }
  if (std::any_of(paths.begin(), paths.end(), [this](Vec2 c) { return static_cast<int>(c.x) == rows - 1; }))
    pathComplete = true;
}

Sequence Tiles::PathGeneration(float delay) {
  while (!pathComplete) {
    neighbors.clear();
    PathGeneration();
    co_await Wait(delay);
  }
}

}  // namespace crumble
