// BotProfile: the tuning record the roster hands to every bot it spawns; the tile-seeking brain (AI)
// reads it once, when the bot is created, and the roster reads which brain the bot carries.
//
// Units: seconds for the delays and timers, world units for the radius and the stopping distances,
// a fraction (0 to 1) for the wandering share.
// Each min/max pair is a range the brain draws one value from, both ends included.
// Profiles are compared by identity, not by value: the roster's debug label names the record in force
// by finding it among its own profiles, so they are held and handed out through BotProfileRef.
// Not here: any behaviour (AI reads the values, BotsManager chooses the record).
#pragma once

#include <memory>

namespace crumble {

struct BotProfile {
  // ---- Search: how often the bot decides and how far it looks for standing hexes
  float minSearchDelay = 0;  // reaction period, drawn once in [minSearchDelay, maxSearchDelay]
  float maxSearchDelay = 0;
  float searchRadius = 0;  // around the bot's ground point
  // ---- Bound: how the bot behaves once it has lost its footing
  float minStoppingDistance = 0;  // how close to the middle a falling bot with no target stops heading in
  float maxStoppingDistance = 0;
  bool boundConsiousness = false;  // false: the bot keeps its opening direction until its suicide
  // ---- Suicide: when the bot gives up and runs away from the middle
  float minSuicideTime = 0;  // a timer drawn as exactly 0 never runs out: both bounds 0 is no suicide
  float maxSuicideTime = 0;
  // ---- Brain: which brain the band's bots carry
  float wanderingShare = 0;  // the chance of each bot to wander (Bot) instead of seeking tiles (AI)
};

using BotProfileRef = std::shared_ptr<const BotProfile>;

}  // namespace crumble
