// Canvas: the root of a tree of UI objects, laid out for a reference resolution and scaled to the
// screen.
//
// Units: the reference resolution and every RectTransform under the canvas are in reference pixels;
// ScaleFactor turns them into screen pixels. The canvas covers the whole screen, so its own
// RectTransform (if any) and its Transform's scale are not used. A Canvas below another Canvas is
// laid out as an ordinary UI object; only canvases with no Canvas above them are roots.
// Not here: drawing (the desktop front end), per-canvas cameras, world-space canvases.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

enum class CanvasScaleMode : std::uint8_t {
  // Blends the width ratio and the height ratio (in log space) by matchWidthOrHeight: 0 follows the
  // width, 1 the height, 0.5 halfway, so layouts stay usable on screens wider or narrower than 9:16.
  MatchWidthOrHeight,
  // The smaller of the two ratios: the whole reference area always fits on screen.
  Fit,
};

class Canvas final : public Component {
 public:
  // The front end looks for the canvases every frame; a World holds a handful.
  static constexpr bool kKeptByWorld = true;
  Vec2 referenceResolution{1080.0f, 1920.0f};  // 9:16 portrait
  CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;
  // Root canvases draw in ascending sort order (equal orders: creation order); later ones on top.
  int sortOrder = 0;
  // The screen it was last shown on, in pixels, kept up to date by the front end (headless: none,
  // then ShownScreenSize gives the reference resolution).
  Vec2 screenSize{0.0f};

  [[nodiscard]] Vec2 ShownScreenSize() const noexcept {
    return screenSize.x > 0.0f && screenSize.y > 0.0f ? screenSize : referenceResolution;
  }

  // Screen pixels per reference pixel on a screen of `screenSize` pixels. 1 for a degenerate size.
  [[nodiscard]] float ScaleFactor(Vec2 screenSize) const noexcept;
};

}  // namespace crumble
