// Image: a sprite drawn over its object's RectTransform, tinted by a colour.
//
// Sprites are made by the game's own code (procedural); here a sprite is a name with the game's
// recipe for it (which of the renderer's pictures, in which colour), or a portrait: a small picture
// the renderer draws of a mesh with its material slots (the shop's skins). Colour is RGBA 0 to 1, its alpha
// the opacity. The image is drawn while the component is enabled (Component::SetEnabled) and its object
// active. Not here: textures, slicing, drawing (the desktop front end).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble {

// The sprite is a small picture of this mesh drawn with these material slots, standing as it does in
// the world, seen from the front. Equal when it is the same mesh with the same slot materials.
struct SpritePortrait {
  MeshRef mesh;
  std::vector<MaterialRef> materials;

  friend bool operator==(const SpritePortrait&, const SpritePortrait&) = default;
};

struct SpriteRef {
  std::string name;  // empty: no sprite, the image draws as a plain coloured rectangle
  // When set, the renderer draws this picture (its name keys the picture, so one name is one look);
  // else it paints the recipe (none: a plain rounded rectangle). The recipe follows the name.
  std::shared_ptr<const SpritePortrait> portrait = nullptr;
  std::shared_ptr<const SpriteRecipe> recipe = nullptr;

  [[nodiscard]] bool empty() const noexcept { return name.empty(); }
  friend bool operator==(const SpriteRef& a, const SpriteRef& b) {
    if (a.name != b.name) return false;
    if (a.portrait == b.portrait) return true;
    return a.portrait && b.portrait && *a.portrait == *b.portrait;
  }
};

enum class FillMethod : std::uint8_t {
  None,        // drawn whole; fillAmount unused
  Horizontal,  // the left fillAmount of the width
  Vertical,    // the bottom fillAmount of the height
  Radial360,   // a pie from the top, clockwise unless fillClockwise is false
};

class Image final : public Component {
 public:
  SpriteRef sprite;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;  // 0 to 1
  bool fillClockwise = true;
  bool preserveAspect = false;  // letterbox the sprite inside the rect instead of stretching it
  bool raycastTarget = true;    // takes pointer hits, so it also blocks what lies under it
  bool clipToParent = false;    // drawn only where it lies inside its parent's rect (a shine on a button)

  [[nodiscard]] float alpha() const noexcept { return color.w; }
  void SetAlpha(float a) noexcept { color.w = a; }
};

}  // namespace crumble
