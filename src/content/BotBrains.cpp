/*
 * Reads the wandering share; a "brain" without "wandering" throws instead of reading as 0.
 */
#include "content/BotBrains.h"

namespace crumble::content {

float ReadWanderingShare(const DataNode& profile) {
  if (!profile.Has("brain")) return 0.0f;
  return profile["brain"]["wandering"].Float(0.0f, 1.0f);
}

}  // namespace crumble::content
