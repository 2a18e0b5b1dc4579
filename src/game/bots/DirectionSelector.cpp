/*
 * Combines two probes' flags into one answer, resolving both handles afresh so nothing is cached.
 */
#include "game/bots/DirectionSelector.h"

namespace crumble {

bool DirectionSelector::IsFreeDirection() const {
  const DirectionTrigger* first = firstTrigger.get();
  if (!first || !first->IsFree) return false;
  const DirectionTrigger* second = secondTrigger.get();
  return second && second->IsFree;
}

}  // namespace crumble
