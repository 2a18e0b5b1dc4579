// DragArea: a region that a pointer drags, as a scrolling strip is dragged. The front end finds the
// nearest DragArea above what a press lands on (UiHitTest); once the pointer has moved more than a
// few pixels the press becomes a drag (a button under it is let go without a click) and every move
// raises onDrag with how far the pointer went since the last one.
// Units: the offsets are in reference pixels of the area's canvas (screen pixels divided by its
// scale), x right, y up, so content can add them to an anchored position as they come.
// Not here: what a drag moves (the game listens), momentum, drawing.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/UiSignal.h"

namespace crumble {

class DragArea final : public Component {
 public:
  UiSignal<Vec2> onDrag;

  // A pointer move of `screenDelta` (screen pixels, y down) over an area drawn at `scale` screen
  // pixels per reference pixel. Nothing while the area is hidden or disabled.
  void Drag(Vec2 screenDelta, Vec2 scale) {
    if (!isActiveAndEnabled() || scale.x <= 0.0f || scale.y <= 0.0f) return;
    onDrag.Invoke(Vec2(screenDelta.x / scale.x, -screenDelta.y / scale.y));
  }
};

}  // namespace crumble
