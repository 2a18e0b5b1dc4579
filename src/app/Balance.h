// The balance report behind `crumble balance`: the simulator's rounds for each of the five trophy
// bands (Bronze to Diamond, at the first trophy count of each), summed up as a table and drawn as
// balance.svg. One seed gives the same report, byte for byte.
//
// Per band: wins, losses, the win rate with its 95 % interval (Wilson's score interval, sound also
// near 0 and 1 and for few rounds), the mean round length with its 10th and 90th percentile (linear
// between the nearest ranks), and the mean placement (1 for a win; else 1 + the bots still standing).
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Simulation.h"

namespace crumble::app {

struct BalanceOptions {
  SimulationOptions simulation;  // the set-up, seed and workers; rank and rounds are set per band
  int rounds = 200;              // per band
  std::string arena;             // for the report's heading
  // Rounds finished so far, over all bands, of `total`.
  std::function<void(std::int64_t finished, std::int64_t total)> onProgress;
};

struct BandReport {
  std::string band;  // "Bronze" ...
  int points = 0;    // the trophy count played at
  int wins = 0;
  int losses = 0;
  double winRate = 0;
  double low = 0;  // the 95 % interval of the win rate
  double high = 0;
  double meanSeconds = 0;
  double p10Seconds = 0;
  double p90Seconds = 0;
  double meanPlace = 0;
};

struct BalanceReport {
  int exitCode = 0;
  std::string error;
  std::string arena;
  int rounds = 0;
  std::uint64_t seed = 0;
  std::vector<BandReport> bands;
};

[[nodiscard]] BalanceReport RunBalance(const BalanceOptions& options, std::ostream& log);

// Wilson's score interval of `wins` in `rounds` for the normal quantile z (1.96: 95 %).
struct Interval {
  double low = 0;
  double high = 0;
};
[[nodiscard]] Interval WilsonInterval(int wins, int rounds, double z = 1.96) noexcept;
// The p-th percentile (0..1) of sorted values, linear between the nearest ranks; 0 for none.
[[nodiscard]] double Percentile(const std::vector<double>& sorted, double p) noexcept;
// One band's figures from its rounds.
[[nodiscard]] BandReport SummariseBand(std::string band, int points, const std::vector<RoundSample>& rounds);

// The table printed on standard output, a heading line and one line per band.
[[nodiscard]] std::string BalanceTable(const BalanceReport& report);
// balance.svg: win rate per band with its interval, and the spread of round lengths.
[[nodiscard]] std::string BalanceSvg(const BalanceReport& report);

}  // namespace crumble::app
