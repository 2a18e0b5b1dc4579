// Queries over the UI trees of a World: building UI objects, finding them by path, walking them in
// draw order, and hit-testing a screen point.
//
// Draw order: root canvases (Canvas.h) by ascending sortOrder, equal orders in creation order; in
// each, the tree depth-first, a parent before its children, children in sibling order. Later is on
// top. Only objects active in the hierarchy take part, and a canvas (root or nested) whose Canvas
// component is disabled is skipped whole.
// Units: screen pixels, top-left origin, y down (RectTransform.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace crumble {

class Button;
class DragArea;
class FloatingJoystick;
class GameObject;
class InputField;
class Transform;
class World;

// A new active object with a RectTransform, under `parent` (or a root).
GameObject& CreateUiObject(World& world, std::string name, Transform* parent = nullptr);

// What a path named: exactly one object is a match; none or several is an error for the caller.
struct PathMatch {
  std::vector<GameObject*> matches;  // in creation order

  [[nodiscard]] bool found() const noexcept { return matches.size() == 1; }
  [[nodiscard]] bool missing() const noexcept { return matches.empty(); }
  [[nodiscard]] bool ambiguous() const noexcept { return matches.size() > 1; }
  // The one match, or null when there is none or more than one.
  [[nodiscard]] GameObject* object() const noexcept { return found() ? matches.front() : nullptr; }
};

// Object names joined by '/': the last is the object's own name, the ones before name some of its
// ancestors, nearest last (not necessarily direct parents): "DailyRewards/closeButton". Only
// objects active in the hierarchy match. A path with an empty name ("a//b", "/a") matches nothing.
[[nodiscard]] PathMatch FindByPath(const World& world, std::string_view path);

// Calls `visit` for every UI object in draw order with its placement on a screen of `screenSize`.
// `visit` must not change the object tree.
void ForEachUiObject(const World& world, Vec2 screenSize,
                     const std::function<void(GameObject&, const UiPlacement&)>& visit);

// What a pointer at a screen point reaches. The topmost pointer target under the point decides:
// an enabled Image with raycastTarget, or an object with a Button, InputField or FloatingJoystick
// (their rect is their touch area). From that target the nearest object upwards (itself included)
// carrying a Button, InputField or FloatingJoystick handles the pointer; it is reported only when
// it takes input (an interactable, enabled button...). A target with no handler still blocks what
// lies under it, as a panel's background keeps clicks off the menu behind it. A DragArea is a
// pointer target too; the nearest one from the target upwards is reported beside the handler.
struct UiHit {
  GameObject* target = nullptr;  // the topmost pointer target, or null when the point hits no UI
  Button* button = nullptr;
  InputField* inputField = nullptr;
  FloatingJoystick* joystick = nullptr;
  DragArea* drag = nullptr;  // the nearest enabled DragArea from the target upwards, whatever handles it
};
[[nodiscard]] UiHit UiHitTest(const World& world, Vec2 screenPos, Vec2 screenSize);

}  // namespace crumble
