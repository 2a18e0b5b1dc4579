// DirectionSelector: asks two DirectionTrigger probes whether the way they mark is free of hexes.
// No brain consults it.
#pragma once

#include "game/bots/DirectionTrigger.h"
#include "platform/engine/Component.h"

namespace crumble {

class DirectionSelector : public Component {
 public:
  Handle<DirectionTrigger> firstTrigger;   // scene setting
  Handle<DirectionTrigger> secondTrigger;  // scene setting

  // Both probes free; the second is not read when the first is not free. A missing probe that has
  // to be read counts as not free.
  [[nodiscard]] bool IsFreeDirection() const;
};

}  // namespace crumble
