/*
 * Runs two counters along the path's cells, one for warnings and one for removals, and brings each
 * up to the number CellsDue gives for the current time. The loops catch up on every cell that came
 * due since the last update, so a long frame skips none. Once the removals reach the end of a
 * finished path, the rest of the floor is switched off.
 */
#include "game/arena/PathCollapse.h"

#include <algorithm>
#include <cmath>

#include "game/arena/Hex.h"
#include "game/arena/Tiles.h"
#include "game/core/EventManager.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

GameObject* CellTile(const Tiles& grid, std::size_t k) {
  const Vec2 cell = grid.paths[k];
  return grid.TileAt(static_cast<int>(cell.x), static_cast<int>(cell.y));
}

void Warn(GameObject* tile) {
  if (tile)
    if (Hex* top = tile->GetComponentInChildren<Hex>()) top->isDissapearing = true;
}

}  // namespace

void PathCollapse::OnEnable() {
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &PathCollapse::OnGameStarted);
}

void PathCollapse::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &PathCollapse::OnGameStarted);
}

void PathCollapse::OnGameStarted() {
  // A negative value means not started; a repeated event keeps the first start time.
  if (playStarted_ < 0.0) playStarted_ = time().timeAsDouble();
}

std::size_t PathCollapse::CellsDue(double seconds, std::size_t count) const noexcept {
  if (seconds < 0.0 || count == 0) return 0;
  if (count == 1 || collapseSeconds <= 0.0f) return count;
  // Cell k goes at k × pace, the last one at collapseSeconds.
  const double pace = static_cast<double>(collapseSeconds) / static_cast<double>(count - 1);
  // The + 1 makes cell 0 due at 0 s. With 41 cells over 40 s the pace is 1 s, so 2.5 s gives 3
  // cells.
  const double due = std::floor(seconds / pace) + 1.0;
  return due >= static_cast<double>(count) ? count : static_cast<std::size_t>(due);
}

void PathCollapse::Update() {
  if (playStarted_ < 0.0 || floorGone_) return;
  Tiles* grid = tiles.get();
  if (!grid || grid->paths.empty() || grid->tiles.empty()) return;
  const double since = time().timeAsDouble() - playStarted_ - graceSeconds;
  const std::size_t count = grid->paths.size();
  // Adding warnSeconds runs this clock ahead of the removal clock below.
  for (const std::size_t due = CellsDue(since + warnSeconds, count); warned_ < due; ++warned_) {
    if (warned_ == 0)
      for (const Handle<GameObject>& t : startRow) Warn(t.get());
    Warn(CellTile(*grid, warned_));
  }
  for (const std::size_t due = CellsDue(since, count); gone_ < due; ++gone_) {
    if (gone_ == 0)
      for (const Handle<GameObject>& t : startRow)
        if (GameObject* tile = t.get()) tile->SetActive(false);
    if (GameObject* tile = CellTile(*grid, gone_)) tile->SetActive(false);
  }
  // While the path still grows, its last known cell is not its end.
  if (gone_ >= count && grid->pathComplete) DropEverything(*grid);
}

void PathCollapse::DropEverything(Tiles& grid) {
  floorGone_ = true;
  for (const Handle<GameObject>& tile : grid.tiles)
    if (GameObject* t = tile.get()) t->SetActive(false);
  for (const Handle<GameObject>& tile : startRow)
    if (GameObject* t = tile.get()) t->SetActive(false);
}

}  // namespace crumble
