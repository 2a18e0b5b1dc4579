// PathCollapse: the path run's pressure. From `graceSeconds` after play begins (GAME_STARTED) the
// path gives way cell by cell from its first cell on, in the order it grew, so that its last cell
// goes `collapseSeconds` after the first: whoever stays behind drops. The start row the characters
// wait on goes with the first cell. Each cell reads as crumbling
// to the floor searches of the bots and the autopilot (its surface's Hex isDissapearing)
// `warnSeconds` before it goes. When the last cell has gone, every tile left (the grid's and the
// start row's) goes too, so that no round outlasts the path, even for a character caught on a tile
// edge that was never touched. A round thus lasts at most graceSeconds + collapseSeconds of play.
// Units: seconds of game time. Sits on an object that stays active through the round.
// Not here: the path (Tiles), a touch off the path (Tile), the tile's colours (PathTileLook).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class Tiles;

class PathCollapse : public Component {
 public:
  // ---- settings
  Handle<Tiles> tiles;
  std::vector<Handle<GameObject>> startRow;  // the tiles the characters wait on; go with the first cell
  float graceSeconds = 3.0f;
  float collapseSeconds = 40.0f;
  float warnSeconds = 1.0f;

  // Heard on GAME_STARTED: the collapse's clock starts.
  void OnGameStarted();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  [[nodiscard]] std::size_t CellsGone() const noexcept { return gone_; }

 private:
  // How many path cells of `count` are due by `seconds` into the collapse.
  [[nodiscard]] std::size_t CellsDue(double seconds, std::size_t count) const noexcept;
  void DropEverything(Tiles& grid);

  double playStarted_ = -1.0;
  std::size_t warned_ = 0;
  std::size_t gone_ = 0;
  bool floorGone_ = false;
};

}  // namespace crumble
