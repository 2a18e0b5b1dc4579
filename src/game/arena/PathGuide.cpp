#include "game/arena/PathGuide.h"

#include <cmath>
#include <cstddef>

#include "game/arena/Hex.h"
#include "game/arena/Tiles.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

Vec2 Flat(const GameObject& o) {
  const Vec3 p = o.transform().position();
  return {p.x, p.z};
}

bool Standing(const GameObject* tile) {
  const Hex* hex = tile && tile->activeInHierarchy() ? tile->GetComponentInChildren<Hex>() : nullptr;
  return hex && !hex->isDissapearing;
}

// Whether another runner than the one at `here` stands within `radius` of `at`.
bool Near(std::span<const Vec2> runners, Vec2 here, Vec2 at, float radius) {
  constexpr float kItself = 0.01f;
  for (const Vec2 r : runners)
    if (glm::distance(r, here) > kItself && glm::distance(r, at) < radius) return true;
  return false;
}

}  // namespace

void RunnerSpots(const World& world, std::vector<GameObject*>& scratch, std::vector<Vec2>& out) {
  out.clear();
  for (const char* tag : {"Player", "Bot"}) {
    scratch.clear();
    world.FindGameObjectsWithTag(tag, scratch);
    for (const GameObject* o : scratch) out.push_back(Flat(*o));
  }
}

std::optional<Vec2> PathWayAhead(const Tiles& grid, Vec3 position, float keepAhead,
                                 std::span<const Vec2> runners) {
  const std::size_t count = grid.paths.size();
  auto cell = [&grid](std::size_t k) {
    return grid.TileAt(static_cast<int>(grid.paths[k].x), static_cast<int>(grid.paths[k].y));
  };
  const Vec2 here(position.x, position.z);
  // The path cell underfoot: the nearest one whose tile is still there, within half a cell.
  std::size_t underfoot = count;
  float nearest = grid.offset * 0.5f;
  for (std::size_t k = 0; k < count; ++k) {
    const GameObject* tile = cell(k);
    if (!tile || !tile->activeInHierarchy()) continue;
    if (const float d = glm::distance(Flat(*tile), here); d < nearest) {
      nearest = d;
      underfoot = k;
    }
  }
  if (underfoot < count) {
    std::size_t front = 0;  // the first cell still standing
    while (front < underfoot && !Standing(cell(front))) ++front;
    const bool ahead = static_cast<float>(underfoot - front) * grid.offset >= keepAhead;
    const GameObject* target = cell(underfoot);
    if ((!Standing(target) || !ahead || Near(runners, here, here, grid.offset * 0.9f)) &&
        underfoot + 1 < count &&
        (!Standing(target) || !Near(runners, here, Flat(*cell(underfoot + 1)), grid.offset * 0.5f)))
      target = cell(underfoot + 1);
    return Flat(*target) - here;
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (!Standing(cell(k))) continue;
    Vec2 to = Flat(*cell(k)) - here;
    // Along the row to the cell's column first: the tiles beside the path drop whoever touches them.
    if (std::abs(to.y) > grid.offset * 0.45f) to.x = 0.0f;
    return to;
  }
  return std::nullopt;
}

}  // namespace crumble
