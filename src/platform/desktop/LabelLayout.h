// LabelLayout: which world labels of a crowd are drawn, so that none prints over another. The
// labels are taken by priority (higher first), then by nearness; a label whose box overlaps one
// already kept gives way. A label may claim the room below it down to its character's feet, so that
// no name prints over that character. The drawing fades a label that gives way out, and back in
// when it is clear.
// Units: screen pixels for the boxes, any unit of distance for depth.
// Not here: projecting and drawing the labels (UiRenderer.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble::desktop {

struct LabelBox {
  Vec2 min{0.0f}, max{0.0f};  // on screen
  float depth = 0.0f;         // in front of the camera
  int priority = 0;
};

// The box of a label whose text, `extent` pixels wide and tall, is centred on `at`; with `clearTo`
// (the point the label keeps clear down to, on screen) the box reaches down to it, as wide as the text.
[[nodiscard]] LabelBox LabelBoxAt(Vec2 at, Vec2 extent, float depth, int priority,
                                  std::optional<Vec2> clearTo = std::nullopt) noexcept;

// Sets kept[i] (resized to boxes.size()) to 1 for the boxes that keep their place, 0 for those that
// give way. Boxes may touch or overlap by `slack` pixels on each side without giving way.
void DeclutterLabels(std::span<const LabelBox> boxes, std::vector<std::uint8_t>& kept, float slack = 2.0f);

}  // namespace crumble::desktop
