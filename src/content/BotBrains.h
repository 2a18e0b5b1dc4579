// BotBrains: the field of bots.json that says which brain a trophy band's bots carry. A profile may hold
//   "brain": { "wandering": 0.25 }
// the share (0 to 1) of that band's bots that run the wandering brain (Bot) instead of the
// tile-seeking one (AI): 0, or no "brain" at all, keeps every bot tile-seeking; 1 makes all of them
// wander. The roster draws once per bot as it spawns it (Bot::DrawWandering, Bot::TakeOver).
// Not here: the roster (BotsManager), the brains themselves.
#pragma once

#include "content/DataReader.h"

namespace crumble::content {

// The profile's wandering share; 0 when it has no "brain".
[[nodiscard]] float ReadWanderingShare(const DataNode& profile);

}  // namespace crumble::content
