// DirectionTrigger: a small trigger volume that reports whether it is free of hexes. It follows the
// last event from a collider tagged "Hex" only: an entry makes it not free, an exit free again, even
// while another hex still lies under it. Other colliders change nothing. No brain consults it.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class DirectionTrigger : public Component {
 public:
  bool IsFree = true;

  void OnTriggerEnter(Component& other) override;
  void OnTriggerExit(Component& other) override;
};

}  // namespace crumble
