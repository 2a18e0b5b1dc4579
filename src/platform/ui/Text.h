// Text: a label drawn inside its object's RectTransform.
//
// Units: fontSize in reference pixels (the canvas scales it); colours RGBA 0 to 1. The text is UTF-8.
// Drawn while the component is enabled and its object active.
// Not here: fonts, shaping, wrapping rules (the desktop front end).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

enum class TextAlignment : std::uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 48.0f;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool bold = false;
  std::optional<Vec4> outlineColor;  // none: no outline
  float outlineWidth = 3.0f;         // reference pixels, when there is an outline
};

}  // namespace crumble
