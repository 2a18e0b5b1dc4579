// The game's events: announcements with no data, carried by the EventManager bus.
#pragma once

#include <cstdint>

namespace crumble {

enum class EventKind : std::int32_t {
  COUNTDOWN_STARTED = 0,
  GAME_STARTED = 1,
  ON_DIED = 2,
  ON_BOT_DIED = 3,
  INTERSTITIAL_WATCHED = 4,  // declared; nothing raises or hears it
  REWARD_TRIPLED = 5,
  AD_AVAILABILITY_CHANGED = 6,  // raised when a rewarded video has loaded; nothing hears it
  ON_WIN = 7,
  OPEN_SKINS = 8,
  NOT_ENOUGH_MONEY_TO_BUY_SKIN = 9,
  UPDATE_MONEY = 10,
  GET_RANDOM_SKIN = 11,
  GET_FREE_MONEY = 12,
  REWARD_TRIPLED_ON_LOOSE = 13,
  CLOSE_DAILY_REWARD = 14,
  CLOSE_SKINS = 15,
  OPEN_DAILY_REWARD = 16,
  ON_BOT_SPAWNED = 17,  // a bot has joined the roster (the bots-left label)
  ROUND_FINISHED = 18,  // a round has been won or lost and counted (the round's reports)
};

}  // namespace crumble
