// PathGuide: how a runner keeps to the path run's path (Tiles), for the bots and the autopilot alike.
// On a path cell it stays in the cell's middle while the cell stands with at least `keepAhead` of
// standing path behind it and no other runner presses on it (nearer than 0.9 of a cell), and
// otherwise makes for the cell the path grew next, unless another runner already stands there: so
// the runners queue along the path one to a cell, not on the start row. Off the path (on the
// start row) it makes for the path's first standing cell, along its own row first, so that it
// crosses no tile beside the path. A cell stands while its tile is there and its surface's Hex is
// not crumbling (PathCollapse).
// Units: world units, horizontal (world x, z).
// Not here: the steering itself (AI, Autopilot), the path (Tiles), its collapse (PathCollapse).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble {

class GameObject;
class Tiles;
class World;

// From the runner at `position`, the horizontal offset (x, z) to the point to make for: the middle of
// a path cell, or a point along the start row. None when the path has nothing standing to go to.
// `runners`: where the characters are (x, z), the runner itself among them or not.
[[nodiscard]] std::optional<Vec2> PathWayAhead(const Tiles& grid, Vec3 position, float keepAhead,
                                               std::span<const Vec2> runners);

// The horizontal positions of every character (tagged "Player" or "Bot") into `out`; `scratch` is
// reused from call to call.
void RunnerSpots(const World& world, std::vector<GameObject*>& scratch, std::vector<Vec2>& out);

}  // namespace crumble
