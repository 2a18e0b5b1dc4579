/*
 * Keeps one flag, not a count: entering hexes A and B, then leaving A, sets it true.
 */
#include "game/bots/DirectionTrigger.h"

#include "platform/engine/GameObject.h"

namespace crumble {

void DirectionTrigger::OnTriggerEnter(Component& other) {
  if (other.gameObject().CompareTag("Hex")) IsFree = false;
}

void DirectionTrigger::OnTriggerExit(Component& other) {
  if (other.gameObject().CompareTag("Hex")) IsFree = true;
}

}  // namespace crumble
