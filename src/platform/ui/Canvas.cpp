/*
 * Reduces the width and height ratios to one uniform scale.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace crumble {

float Canvas::ScaleFactor(Vec2 screenSize) const noexcept {
  if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
    return 1.0f;
  const Vec2 ratio = screenSize / referenceResolution;
  if (scaleMode == CanvasScaleMode::Fit) return std::min(ratio.x, ratio.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Ratios 2 and 0.5 at match 0.5 give 2^0 = 1, where a plain average would give 1.25.
  return std::exp2(std::lerp(std::log2(ratio.x), std::log2(ratio.y), match));
}

}  // namespace crumble
