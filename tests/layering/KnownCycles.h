// The loops between the game's folders that are still to be broken. Each one goes from this list in
// the change that breaks it; a new loop fails the check.
#pragma once

#include <set>

#include "Layering.h"

namespace layering {

inline std::set<Cycle> KnownCycles() {
  return {};
}

}  // namespace layering
