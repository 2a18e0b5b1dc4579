// RectTransform: where a UI object sits inside its parent's rectangle.
//
// Layout space (what content sets): reference pixels of the root Canvas, y up, with anchors given as
// fractions of the parent's rectangle measured from its bottom-left corner: anchorMin (0, 0) and
// anchorMax (1, 1) stretch over the whole parent. anchoredPosition is where the pivot sits relative
// to the anchor point (the point between the anchors picked by the pivot), so a positive y moves up.
// sizeDelta is what the size adds to the anchors' span: the full size when both anchors coincide, a
// margin (negative) when they stretch.
//
// Screen space (what WorldRect returns, what the front end draws and hit-tests with): screen pixels,
// origin at the top-left corner, y down, as window systems and mouse events give them.
//
// The Transform's localScale (x and y) scales an object about its pivot and everything under it, as
// the button attention animation does; rotation is not applied to UI. Objects between two UI objects
// that have no RectTransform are passed through (their child is laid out in their parent's rect).
// An object with no root Canvas above it is laid out over the whole screen at scale 1.
//
// keepHeightShare is for overlays that frame the 3D view: the camera's field of view is vertical, so
// the world keeps its share of the screen's height on any shape of screen, while a canvas that also
// follows the width makes its UI taller than that on a wide one. Such an object shrinks about its
// pivot on a screen wider than its canvas' reference shape (as though scaled by localScale), so that
// it and everything under it take the share of the screen's height they take on the reference shape;
// on that shape and on narrower screens it is left as it is. keepWidthShare is its counterpart for a
// row that must stay whole across the screen: on a screen narrower than the reference shape such an
// object shrinks about its pivot so that it and everything under it take the share of the screen's
// width they take on the reference shape (a row as wide as the reference fits the width exactly);
// on that shape and on wider screens it is left as it is. An object may keep both.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace crumble {

class Canvas;
class GameObject;

// An axis-aligned rectangle in screen pixels: `position` is its top-left corner.
struct Rect {
  Vec2 position{0.0f};
  Vec2 size{0.0f};

  [[nodiscard]] Vec2 min() const noexcept { return position; }
  [[nodiscard]] Vec2 max() const noexcept { return position + size; }
  [[nodiscard]] Vec2 center() const noexcept { return position + size * 0.5f; }
  // Edges included on the top-left, excluded on the bottom-right, so neighbours never share a point.
  [[nodiscard]] bool Contains(Vec2 p) const noexcept {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A resolved UI object: its rectangle on screen, and how many screen pixels one reference pixel of
// it spans along x and y (canvas scale times every local scale on the way), for text and borders.
struct UiPlacement {
  Rect rect;
  Vec2 scale{1.0f};
};

class RectTransform final : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};
  bool keepHeightShare = false;
  bool keepWidthShare = false;

  // Both anchors at one point of the parent (a fixed-size object).
  void SetAnchor(Vec2 anchor) noexcept { anchorMin = anchorMax = anchor; }
  // Stretches over the whole parent, inset by `margin` reference pixels on every side.
  void Stretch(float margin = 0.0f) noexcept;

  // The rectangle on a screen of `screenSize` pixels, top-left origin, y down.
  [[nodiscard]] Rect WorldRect(Vec2 screenSize) const { return Place(screenSize).rect; }
  [[nodiscard]] UiPlacement Place(Vec2 screenSize) const;
};

// ---- layout building blocks, shared by RectTransform::Place and the whole-tree walk (UiQuery.h)

// The space an object lays its children out in: its own rectangle in layout units (`min`, `size`,
// y up) and the map from those units to screen pixels with y up (screen = offset + scale * p).
struct UiFrame {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  // What a keepHeightShare object below shrinks by on this screen (1: not at all); once applied, 1
  // for everything under that object.
  float heightShare = 1.0f;
  // Likewise for a keepWidthShare object on a screen narrower than the reference shape.
  float widthShare = 1.0f;
};

// The whole screen: `canvas` may be null (scale 1).
[[nodiscard]] UiFrame ScreenFrame(const Canvas* canvas, Vec2 screenSize) noexcept;
// The frame of `object` inside `parent`; `parent` itself when the object has no RectTransform.
[[nodiscard]] UiFrame ChildFrame(const UiFrame& parent, const GameObject& object);
[[nodiscard]] UiPlacement ToPlacement(const UiFrame& frame, Vec2 screenSize) noexcept;
// The root Canvas `object` belongs to (the topmost Canvas on its way up, itself included), or null.
[[nodiscard]] Canvas* RootCanvasOf(const GameObject& object);
// The frame of any object, resolved through its ancestors.
[[nodiscard]] UiFrame FrameOf(const GameObject& object, Vec2 screenSize);

}  // namespace crumble
