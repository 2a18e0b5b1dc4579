/*
 * Builds label boxes in screen space, then thins them greedily in rank order, testing each box
 * only against those already kept.
 */
#include "platform/desktop/LabelLayout.h"

#include <algorithm>
#include <numeric>

namespace crumble::desktop {

LabelBox LabelBoxAt(Vec2 at, Vec2 extent, float depth, int priority, std::optional<Vec2> clearTo) noexcept {
  const Vec2 half = extent * 0.5f;
  LabelBox box{at - half, at + half, depth, priority};
  if (clearTo) {
    // The union can only grow the box, whichever side of the text the point lies on.
    box.min = glm::min(box.min, *clearTo - Vec2(half.x, 0.0f));
    box.max = glm::max(box.max, *clearTo + Vec2(half.x, 0.0f));
  }
  return box;
}

void DeclutterLabels(std::span<const LabelBox> boxes, std::vector<std::uint8_t>& kept, float slack) {
  kept.assign(boxes.size(), 0);
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices, so kept[i] still answers for boxes[i]; full ties keep input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (boxes[a].priority != boxes[b].priority) return boxes[a].priority > boxes[b].priority;
    return boxes[a].depth < boxes[b].depth;
  });
  std::vector<std::size_t> placed;
  placed.reserve(boxes.size());
  for (std::size_t i : order) {
    const LabelBox& a = boxes[i];
    const bool clear = std::none_of(placed.begin(), placed.end(), [&](std::size_t k) {
      const LabelBox& b = boxes[k];
      // Both boxes shrink by slack: at 2, a 4-pixel overlap passes and 5 pixels on both axes
      // collides.
      return a.min.x + slack < b.max.x - slack && b.min.x + slack < a.max.x - slack &&
             a.min.y + slack < b.max.y - slack && b.min.y + slack < a.max.y - slack;
    });
    // A dropped label is never placed, so it blocks no later one.
    if (!clear) continue;
    kept[i] = 1;
    placed.push_back(i);
  }
}

}  // namespace crumble::desktop
