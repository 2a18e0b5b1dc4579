/*
 * Builds UI objects, finds live objects by path, and places and hit-tests the UI trees.
 * ForEachUiObject gives each enabled root canvas a frame for the screen, and Walk hands every
 * object's frame down to its children, so placing a child needs no second climb through its
 * ancestors. UiHitTest runs on that same walk, so what it hits agrees with draw order. No results
 * are kept between calls.
 */
#include "platform/ui/UiQuery.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"

namespace crumble {
namespace {

bool Live(const GameObject& o) noexcept {
  return o.lifeline()->alive && o.activeInHierarchy();
}

// Each name of `names` but the last, from the end, among the ancestors of `o`, nearest first. Taking
// the nearest ancestor that fits each name never loses a match a farther one would have given.
bool AncestorsMatch(const GameObject& o, const std::vector<std::string_view>& names) {
  const Transform* t = o.transform().parent();
  // Starts at the second-last name, as FindByPath compares the last one itself; a single name
  // skips the loop and matches. `names` must hold at least one entry, or size() - 1 would wrap.
  for (std::size_t i = names.size() - 1; i-- > 0;) {
    while (t && t->gameObject().name() != names[i]) t = t->parent();
    if (!t) return false;
    // Moves past the matched ancestor so that one object cannot serve for two names: "a/a/b" needs
    // two ancestors called a.
    t = t->parent();
  }
  return true;
}

void Walk(GameObject& o, const UiFrame& parentFrame, Vec2 screenSize,
          const std::function<void(GameObject&, const UiPlacement&)>& visit) {
  // Returning before the visit drops the whole subtree, not just this object.
  if (!Live(o)) return;
  if (const Canvas* nested = o.GetComponent<Canvas>(); nested && !nested->enabled()) return;
  const UiFrame frame = ChildFrame(parentFrame, o);
  visit(o, ToPlacement(frame, screenSize));
  for (Transform* child : o.transform().children()) Walk(child->gameObject(), frame, screenSize, visit);
}

bool IsPointerTarget(const GameObject& o) {
  if (const Image* image = o.GetComponent<Image>(); image && image->enabled() && image->raycastTarget)
    return true;
  // Unlike the Image above, these count even when disabled, so a disabled button still blocks what
  // lies under it.
  return o.GetComponent<Button>() || o.GetComponent<InputField>() || o.GetComponent<FloatingJoystick>() ||
         o.GetComponent<DragArea>();
}

}  // namespace

GameObject& CreateUiObject(World& world, std::string name, Transform* parent) {
  GameObject& o = world.CreateObject(std::move(name), parent);
  o.AddComponent<RectTransform>();
  return o;
}

PathMatch FindByPath(const World& world, std::string_view path) {
  PathMatch result;
  std::vector<std::string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find('/', start);
    names.push_back(
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    // An empty name ends the search before any object is compared, so `matches` is still empty.
    if (names.back().empty()) return result;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (const auto& o : world.objects())
    if (Live(*o) && o->name() == names.back() && AncestorsMatch(*o, names)) result.matches.push_back(o.get());
  return result;
}

void ForEachUiObject(const World& world, Vec2 screenSize,
                     const std::function<void(GameObject&, const UiPlacement&)>& visit) {
  std::vector<Canvas*> canvases;
  world.FindObjectsOfType(canvases);
  // Nested canvases are dropped because Walk reaches them through their root; kept here, their
  // objects would be visited twice.
  std::erase_if(canvases, [](Canvas* c) { return !c->enabled() || RootCanvasOf(c->gameObject()) != c; });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* canvas : canvases) {
    GameObject& root = canvas->gameObject();
    const UiFrame frame = ScreenFrame(canvas, screenSize);
    // The root takes the screen's frame directly, without ChildFrame, so its own RectTransform
    // plays no part here.
    visit(root, ToPlacement(frame, screenSize));
    for (Transform* child : root.transform().children()) Walk(child->gameObject(), frame, screenSize, visit);
  }
}

UiHit UiHitTest(const World& world, Vec2 screenPos, Vec2 screenSize) {
  UiHit hit;
  ForEachUiObject(world, screenSize, [&](GameObject& o, const UiPlacement& p) {
    if (IsPointerTarget(o) && p.rect.Contains(screenPos)) hit.target = &o;  // later draws on top
  });
  // A disabled DragArea is passed over and the climb goes on, unlike the handler search below.
  for (const Transform* t = hit.target ? &hit.target->transform() : nullptr; t && !hit.drag; t = t->parent())
    if (DragArea* area = t->gameObject().GetComponent<DragArea>(); area && area->isActiveAndEnabled())
      hit.drag = area;
  for (const Transform* t = hit.target ? &hit.target->transform() : nullptr; t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    Button* button = o.GetComponent<Button>();
    InputField* field = o.GetComponent<InputField>();
    FloatingJoystick* joystick = o.GetComponent<FloatingJoystick>();
    if (!button && !field && !joystick) continue;
    if (button && button->clickable()) hit.button = button;
    if (field && field->editable()) hit.inputField = field;
    if (joystick && joystick->isActiveAndEnabled()) hit.joystick = joystick;
    // The nearest handler ends the search even if it refuses input: a disabled button inside an
    // enabled one reports no button at all.
    break;
  }
  return hit;
}

}  // namespace crumble
