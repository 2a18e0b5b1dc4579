// WorldLabel: text placed in the 3D world at its object's position, turned to face the camera.
//
// Units: fontSize is the height of a line in world units, so a label shrinks with distance like the
// world around it (up to maxScreenHeight); colours RGBA 0 to 1; text UTF-8. It follows its object's Transform
// and is drawn while the component is enabled and its object active. Not here: the facing and drawing (the
// desktop renderer does both).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

class WorldLabel final : public Component {
 public:
  std::string text;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float fontSize = 0.5f;
  bool bold = true;
  // The tallest a line may draw, as a share of the screen's height (0: only the drawing's own
  // limits), so a label right by the camera does not fill the view.
  float maxScreenHeight = 0.0f;
  // Where labels crowd, the ones of higher priority keep their place, then the nearer ones; the
  // others fade out until they are clear again.
  int priority = 0;
  // How far straight down from the label, in world units, labels of lower priority leave the screen
  // clear: down to the feet of the character it names, so no other name prints over that character
  // (0: only the text's own box).
  float keepClearBelow = 0.0f;

  // The height in pixels of a line drawn `depth` world units in front of a camera of vertical
  // `fieldOfView` degrees, on a screen `screenHeight` pixels tall: 4 to 110 pixels, and no taller
  // than maxScreenHeight allows.
  [[nodiscard]] float LinePixels(float depth, float fieldOfView, float screenHeight) const noexcept {
    const float pixelsPerUnitAtOne = screenHeight / (2.0f * std::tan(glm::radians(fieldOfView) * 0.5f));
    float size = std::clamp(fontSize * pixelsPerUnitAtOne / depth, 4.0f, 110.0f);
    if (maxScreenHeight > 0.0f) size = std::min(size, std::max(4.0f, maxScreenHeight * screenHeight));
    return size;
  }
};

}  // namespace crumble
