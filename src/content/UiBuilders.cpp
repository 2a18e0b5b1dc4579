/*
 * Creates the canvases, rectangles, images, labels and buttons that screens are assembled from.
 * Box and Layer make child objects, Fill and Label put a visual on an object, and the button
 * builders combine these. The returned references let callers adjust a piece after it is built.
 */
#include "content/UiBuilders.h"

#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble::content {

GameObject& PanelCanvas(World& w, const std::string& name, const GameObject& screen, int above,
                        Vec2 reference) {
  const Canvas* under = RootCanvasOf(screen);
  GameObject& o = w.CreateObject(name);
  Canvas& canvas = o.AddComponent<Canvas>();
  canvas.scaleMode = CanvasScaleMode::Fit;
  canvas.referenceResolution = reference;
  // Computed once, at creation: a screen whose canvas has order 2 and `above` 3 gives 5. A later
  // change to that screen's order does not carry over.
  canvas.sortOrder = (under ? under->sortOrder : 0) + above;
  return o;
}

GameObject& Box(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                Vec2 size) {
  GameObject& o = CreateUiObject(w, name, &parent.transform());
  // Used without a null check, so this depends on CreateUiObject giving the object a
  // RectTransform.
  auto* rect = o.GetComponent<RectTransform>();
  rect->SetAnchor(anchor);
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return o;
}

GameObject& Layer(World& w, const std::string& name, GameObject& parent, float margin) {
  GameObject& o = CreateUiObject(w, name, &parent.transform());
  o.GetComponent<RectTransform>()->Stretch(margin);
  return o;
}

Image& Fill(GameObject& o, Vec4 color, const std::string& sprite) {
  Image& image = o.AddComponent<Image>();
  image.color = color;
  image.sprite = Sprite(sprite);
  return image;
}

Text& Label(GameObject& o, std::string text, float size, Vec4 color, bool outline) {
  Text& t = o.AddComponent<Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  t.bold = true;
  if (outline) t.outlineColor = kOutline;
  return t;
}

Button& MakeButton(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, Vec4 color, const std::string& caption, float captionSize,
                   const std::string& captionName) {
  GameObject& o = Box(w, name, parent, anchor, position, size);
  Fill(o, color, "ui/button");
  Button& b = o.AddComponent<Button>();
  // An empty caption creates no child at all. Otherwise the caption is the button's first child,
  // which MarkButton relies on.
  if (!caption.empty()) Label(Layer(w, captionName, o), caption, captionSize);
  return b;
}

void MarkButton(World& w, Button& button, const std::string& name, const std::string& sprite, float side) {
  GameObject& o = button.gameObject();
  // Must run before the mark is added: on a button without a caption, the mark would otherwise be
  // child 0 and be shifted itself.
  if (o.transform().childCount() > 0)
    if (auto* caption = o.transform().GetChild(0).gameObject().GetComponent<RectTransform>())
      caption->anchoredPosition.x += side * 0.5f;
  // Anchored to the middle of the left edge. With the default side of 72, the mark sits 36 + 24 =
  // 60 units in and the caption moves 36 to the right.
  GameObject& mark = Box(w, name, o, {0.0f, 0.5f}, {side * 0.5f + 24.0f, 4.0f}, {side, side});
  Image& icon = Fill(mark, kWhite, sprite);
  icon.preserveAspect = true;
  icon.raycastTarget = false;
}

Button& IconButton(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 position,
                   Vec2 size, Vec4 color, const std::string& sprite) {
  GameObject& o = Box(w, name, parent, anchor, position, size);
  Fill(o, color, sprite).preserveAspect = true;
  return o.AddComponent<Button>();
}

}  // namespace crumble::content
