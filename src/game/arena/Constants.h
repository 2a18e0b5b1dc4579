// Constants: the enumerations shared across the game: the trophy levels (Ranks) and the two look
// families of the characters (CharacterPacks).
#pragma once

#include <cstdint>
#include <string_view>

namespace crumble {

class Constants {
 public:
  // Trophy levels: trophy points div 7, capped at Diamond. Challenger is declared and never reached.
  enum class Ranks : std::int32_t {
    Bronze = 0,
    Silver = 1,
    Gold = 2,
    Platinum = 3,
    Diamond = 4,
    Challenger = 5
  };
  // HyperCasual: a look is a whole mesh picked by name. Stickman: one shared mesh, a look is a colour.
  enum class CharacterPacks : std::int32_t { HyperCasual = 0, Stickman = 1 };

  static constexpr std::int32_t kPointsPerRank = 7;

  // The trophy level of a number of trophy points (never negative in play; a negative count is Bronze).
  [[nodiscard]] static Ranks RankOfPoints(std::int32_t points) noexcept;
  [[nodiscard]] static std::string_view RankName(Ranks rank) noexcept;
};

using Ranks = Constants::Ranks;
using CharacterPacks = Constants::CharacterPacks;

}  // namespace crumble
