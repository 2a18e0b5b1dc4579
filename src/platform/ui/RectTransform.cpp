/*
 * Lays out UI objects by walking from the root canvas down to the object. ScreenFrame gives the
 * root's frame, ChildFrame derives each level from its parent's, and ToPlacement turns the last
 * one into a screen rectangle. A frame holds its box in unscaled layout units plus the offset and
 * scale that map it to the screen.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace crumble {

void RectTransform::Stretch(float margin) noexcept {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.0f, 0.0f};
  // The size is relative to the anchors' span: a margin of 10 in a 100 by 50 parent gives 80 by
  // 30.
  sizeDelta = {-2.0f * margin, -2.0f * margin};
}

UiPlacement RectTransform::Place(Vec2 screenSize) const {
  return ToPlacement(FrameOf(gameObject(), screenSize), screenSize);
}

UiFrame ScreenFrame(const Canvas* canvas, Vec2 screenSize) noexcept {
  const float s = canvas ? canvas->ScaleFactor(screenSize) : 1.0f;
  // On the reference shape the canvas scale is the height's ratio and the width's; on a wider screen
  // it is more than the height's, on a narrower one more than the width's.
  Vec2 share{1.0f};
  // Example: ratios of 2 for width and 1 for height, blended halfway, give s = 1.414, so the width
  // share is capped at 1 and the height share is 0.707.
  if (canvas && glm::all(glm::greaterThan(screenSize, Vec2(0.0f))) &&
      glm::all(glm::greaterThan(canvas->referenceResolution, Vec2(0.0f))))
    share = glm::min(Vec2(1.0f), screenSize / canvas->referenceResolution / s);
  return {Vec2(0.0f), screenSize / s, Vec2(0.0f), Vec2(s), share.y, share.x};
}

UiFrame ChildFrame(const UiFrame& parent, const GameObject& object) {
  const RectTransform* rt = object.GetComponent<RectTransform>();
  // Without a RectTransform the parent's frame passes through unchanged, so this object's local
  // scale has no effect.
  if (!rt) return parent;
  const Vec2 anchorLo = parent.min + rt->anchorMin * parent.size;
  const Vec2 anchorHi = parent.min + rt->anchorMax * parent.size;
  const Vec2 size = anchorHi - anchorLo + rt->sizeDelta;
  const Vec2 pivotAt = anchorLo + (anchorHi - anchorLo) * rt->pivot + rt->anchoredPosition;
  // The local scale acts about the pivot: p -> pivotAt + k (p - pivotAt), then the parent's map.
  const Vec2 k = Vec2(object.transform().localScale()) * (rt->keepHeightShare ? parent.heightShare : 1.0f) *
                 (rt->keepWidthShare ? parent.widthShare : 1.0f);
  // With parent scale 2, offset 0, pivotAt 100 and k 0.5, the new offset is 100 and the scale 1,
  // so the pivot still maps to 200. A share used here is reset to 1 so that descendants do not
  // apply it again.
  return {pivotAt - rt->pivot * size,
          size,
          parent.offset + parent.scale * pivotAt * (Vec2(1.0f) - k),
          parent.scale * k,
          rt->keepHeightShare ? 1.0f : parent.heightShare,
          rt->keepWidthShare ? 1.0f : parent.widthShare};
}

UiPlacement ToPlacement(const UiFrame& frame, Vec2 screenSize) noexcept {
  const Vec2 a = frame.offset + frame.scale * frame.min;
  const Vec2 b = frame.offset + frame.scale * (frame.min + frame.size);
  const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);  // a negative scale or size mirrors the corners
  // Frames run y up but the rectangle is measured from the top: a top edge at 80 on a screen 100
  // high becomes 20.
  return {Rect{{lo.x, screenSize.y - hi.y}, hi - lo}, glm::abs(frame.scale)};
}

Canvas* RootCanvasOf(const GameObject& object) {
  Canvas* root = nullptr;
  // Climbs to the very top instead of stopping at the first canvas, so the outermost one wins.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

namespace {
UiFrame FrameBelow(const GameObject& object, const GameObject* rootObject, const Canvas* canvas,
                   Vec2 screenSize) {
  // The recursion ends at the canvas object, or without a canvas above the topmost object, whose
  // parent frame is then the screen at scale 1.
  if (&object == rootObject) return ScreenFrame(canvas, screenSize);
  const Transform* parent = object.transform().parent();
  const UiFrame parentFrame = parent ? FrameBelow(parent->gameObject(), rootObject, canvas, screenSize)
                                     : ScreenFrame(nullptr, screenSize);
  return ChildFrame(parentFrame, object);
}
}  // namespace

UiFrame FrameOf(const GameObject& object, Vec2 screenSize) {
  const Canvas* canvas = RootCanvasOf(object);
  return FrameBelow(object, canvas ? &canvas->gameObject() : nullptr, canvas, screenSize);
}

}  // namespace crumble
