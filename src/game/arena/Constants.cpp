/*
 * Turns trophy points into a level by integer division, and a level into its display name.
 */
#include "game/arena/Constants.h"

namespace crumble {

Constants::Ranks Constants::RankOfPoints(std::int32_t points) noexcept {
  if (points < 0) return Ranks::Bronze;
  const std::int32_t level = points / kPointsPerRank;
  // 20 points give level 2, Gold; 40 give 5, held at 4.
  return static_cast<Ranks>(level > 4 ? 4 : level);
}

std::string_view Constants::RankName(Ranks rank) noexcept {
  switch (rank) {
    case Ranks::Bronze:
      return "Bronze";
    case Ranks::Silver:
      return "Silver";
    case Ranks::Gold:
      return "Gold";
    case Ranks::Platinum:
      return "Platinum";
    case Ranks::Diamond:
      return "Diamond";
    case Ranks::Challenger:
      return "Challenger";
  }
  // Reached only by a value outside the enumerators.
  return "Bronze";
}

}  // namespace crumble
