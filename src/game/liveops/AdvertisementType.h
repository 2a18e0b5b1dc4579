// AdvertisementType: which reward a rewarded video grants, and the literals reported with it.
#pragma once

#include <cstdint>
#include <optional>

#include "game/core/EventKind.h"

namespace crumble {

enum class AdvertisementType : std::int32_t {
  TrippleReward = 0,         // win panel's x3 button: REWARD_TRIPLED
  RandomSkin = 1,            // grid shop's random-skin button: GET_RANDOM_SKIN
  FreeMoney = 2,             // either shop's get-money button: GET_FREE_MONEY
  TrippleRewardOnLoose = 3,  // lose panel's x3 button: REWARD_TRIPLED_ON_LOOSE
};

// The placement reported with the video's statistics; null for a value outside the enumeration.
[[nodiscard]] constexpr const char* PlacementOf(AdvertisementType type) noexcept {
  switch (type) {
    case AdvertisementType::TrippleReward:
      return "x3_reward";
    case AdvertisementType::RandomSkin:
      return "random_skin";
    case AdvertisementType::FreeMoney:
      return "free_money";
    case AdvertisementType::TrippleRewardOnLoose:
      return "x3_reward_on_loose";
  }
  return nullptr;
}

// The event that makes the requesting screen grant the reward; none for a value outside the enumeration.
[[nodiscard]] constexpr std::optional<EventKind> RewardEventOf(AdvertisementType type) noexcept {
  switch (type) {
    case AdvertisementType::TrippleReward:
      return EventKind::REWARD_TRIPLED;
    case AdvertisementType::RandomSkin:
      return EventKind::GET_RANDOM_SKIN;
    case AdvertisementType::FreeMoney:
      return EventKind::GET_FREE_MONEY;
    case AdvertisementType::TrippleRewardOnLoose:
      return EventKind::REWARD_TRIPLED_ON_LOOSE;
  }
  return std::nullopt;
}

}  // namespace crumble
