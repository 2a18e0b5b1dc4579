// Image: a sprite drawn over its object's RectTransform, tinted by a colour.
//
// Sprites are made by the game's own code (procedural); here a sprite is only a name the renderer
// resolves. Colour is RGBA 0 to 1, its alpha the opacity. The image is drawn while the component is
// enabled (Component::SetEnabled) and its object active.
// Not here: textures, slicing, drawing (the desktop front end).
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

struct SpriteRef {
  std::string name;  // empty: no sprite, the image draws as a plain coloured rectangle

  [[nodiscard]] bool empty() const noexcept { return name.empty(); }
  friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

enum class FillMethod : std::uint8_t {
  None,        // drawn whole; fillAmount unused
  Horizontal,  // the left fillAmount of the width
  Vertical,    // the bottom fillAmount of the height
  Radial360,   // a pie from the top, clockwise unless fillClockwise is false
};

class Image : public Component {
 public:
  SpriteRef sprite;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;  // 0 to 1
  bool fillClockwise = true;
  bool preserveAspect = false;  // letterbox the sprite inside the rect instead of stretching it
  bool raycastTarget = true;    // takes pointer hits, so it also blocks what lies under it

  [[nodiscard]] float alpha() const noexcept { return color.w; }
  void SetAlpha(float a) noexcept { color.w = a; }
};

}  // namespace crumble
