/*
 * Plays simulated rounds for the trophy bands and turns them into one report, to be shown as a
 * text table or as an SVG drawing. RunBalance calls the simulator band by band and gives each
 * band's samples to SummariseBand, which works out the figures with WilsonInterval and Percentile.
 * BalanceTable and BalanceSvg read nothing but the finished report, so they can be called in
 * either order. If the simulator fails, its exit code and error travel in the report and the bands
 * after that one are not played.
 */
#include "app/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/SvgWriter.h"
#include "game/arena/Constants.h"

namespace crumble::app {

// The middle is the measured rate pulled towards one half, the more so the fewer the rounds. 8
// wins in 10 at z 1.96 give a middle of 0.717 and a half width of 0.227, so 0.490 to 0.943; 0 wins
// in 10 give 0 to 0.278.
Interval WilsonInterval(int wins, int rounds, double z) noexcept {
  // No rounds say nothing about the rate, so the answer is the whole range; this also keeps a zero
  // n out of the divisions below.
  if (rounds <= 0) return {0, 1};
  const double n = rounds;
  const double p = wins / n;
  const double z2 = z * z;
  const double middle = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  // With no wins or no losses one end falls on 0 or 1, and rounding could carry it just past.
  return {std::max(0.0, middle - half), std::min(1.0, middle + half)};
}

// The values must already be in ascending order. For 10, 20, 30, 40 and p 0.9 the place is 0.9 * 3
// = 2.7, so the result lies 0.7 of the way from 30 to 40: 37.
double Percentile(const std::vector<double>& sorted, double p) noexcept {
  if (sorted.empty()) return 0;
  const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // At p 1 the place is the last value itself, so the upper neighbour is held at that index.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

BandReport SummariseBand(std::string band, int points, const std::vector<RoundSample>& rounds) {
  BandReport b;
  b.band = std::move(band);
  b.points = points;
  std::vector<double> seconds;
  double places = 0;
  for (const RoundSample& r : rounds) {
    (r.win ? b.wins : b.losses)++;
    seconds.push_back(r.seconds);
    places += r.place;
  }
  const int n = b.wins + b.losses;
  // Percentile below relies on this order.
  std::sort(seconds.begin(), seconds.end());
  // With no rounds the rate and the means are 0 instead of a division by 0, while the interval is
  // 0 to 1.
  b.winRate = n ? static_cast<double>(b.wins) / n : 0;
  const Interval i = WilsonInterval(b.wins, n);
  b.low = i.low;
  b.high = i.high;
  b.meanSeconds = n ? std::accumulate(seconds.begin(), seconds.end(), 0.0) / n : 0;
  b.p10Seconds = Percentile(seconds, 0.1);
  b.p90Seconds = Percentile(seconds, 0.9);
  b.meanPlace = n ? places / n : 0;
  return b;
}

// Each band gets its own copy of the caller's options with the same seed, so the bands differ in
// their rank alone.
BalanceReport RunBalance(const BalanceOptions& options, std::ostream& log) {
  BalanceReport report;
  report.arena = options.arena;
  report.rounds = options.rounds;
  report.seed = options.simulation.seed;
  constexpr int kBands = 5;
  // Widened before the multiplication: 500000000 rounds in 5 bands make 2500000000, more than a
  // 32-bit int holds.
  const std::int64_t total = static_cast<std::int64_t>(options.rounds) * kBands;
  for (int band = 0; band < kBands; ++band) {
    SimulationOptions sim = options.simulation;
    sim.rank = band * Constants::kPointsPerRank;
    sim.rounds = options.rounds;
    // The simulator runs afresh for each band, so the rounds of the bands before are added: at 200
    // rounds per band, 50 finished in band 2 are reported as 450 of 1000.
    if (options.onProgress)
      sim.onProgress = [&, band](int finished) {
        options.onProgress(static_cast<std::int64_t>(band) * options.rounds + finished, total);
      };
    const SimulationResult r = RunSimulation(sim, log);
    // The bands summed up so far stay in the report beside the error.
    if (r.exitCode != 0) {
      report.exitCode = r.exitCode;
      report.error = r.error;
      return report;
    }
    report.bands.push_back(SummariseBand(
        std::string(Constants::RankName(static_cast<Constants::Ranks>(band))), sim.rank, r.samples));
  }
  return report;
}

std::string BalanceTable(const BalanceReport& report) {
  std::string out = "balance: arena=" + report.arena + " rounds=" + std::to_string(report.rounds) +
                    " seed=" + std::to_string(report.seed) + "\n";
  char line[256];
  // The column widths must match those of the row format in the loop, or the headings drift off
  // their figures.
  std::snprintf(line, sizeof line, "%-9s %6s %5s %6s %8s %15s %7s %6s %6s %10s\n", "band", "points", "wins",
                "losses", "win_rate", "95%_interval", "mean_s", "p10_s", "p90_s", "mean_place");
  out += line;
  for (const BandReport& b : report.bands) {
    char interval[32];
    // Joined into one text first, so that the pair can be right-aligned as a single column.
    std::snprintf(interval, sizeof interval, "%.3f-%.3f", b.low, b.high);
    std::snprintf(line, sizeof line, "%-9s %6d %5d %6d %8.3f %15s %7.2f %6.2f %6.2f %10.2f\n", b.band.c_str(),
                  b.points, b.wins, b.losses, b.winRate, interval, b.meanSeconds, b.p10Seconds, b.p90Seconds,
                  b.meanPlace);
    out += line;
  }
  return out;
}

std::string BalanceSvg(const BalanceReport& report) {
  // Two panels side by side: win rate (0 to 100 %) and round length (0 to the longest 90th percentile).
  constexpr double kWidth = 960, kHeight = 480;
  // SVG's y grows downwards, so a larger value is drawn at a smaller y. The panels span x 70 to
  // 470 and 530 to 930.
  constexpr double kTop = 70, kBottom = 400, kPanelWidth = 400;
  constexpr double kLeft[2] = {70, 530};
  const double plotHeight = kBottom - kTop;
  // Counted as at least one band, so that an empty report still gives a finite slot; five bands
  // get 80 units each.
  const auto n = static_cast<double>(std::max<std::size_t>(report.bands.size(), 1));
  const double slot = kPanelWidth / n;
  using S = SvgWriter;
  SvgWriter svg(kWidth, kHeight);
  svg.Empty("rect", {{"x", "0"},
                     {"y", "0"},
                     {"width", S::Number(kWidth)},
                     {"height", S::Number(kHeight)},
                     {"fill", "#fffdf4"}});
  svg.Open("g", {{"font-family", "DejaVu Sans, sans-serif"}, {"font-size", "14"}, {"fill", "#333"}});
  svg.Text({{"x", S::Number(kWidth / 2)},
            {"y", "30"},
            {"text-anchor", "middle"},
            {"font-size", "20"},
            {"font-weight", "bold"}},
           "Balance: arena " + report.arena + ", " + std::to_string(report.rounds) +
               " rounds per band, seed " + std::to_string(report.seed));

  // The mean is compared too, since a few very long rounds can lift it above the 90th percentile.
  // Starting at 1 keeps the axis from having no length.
  double longest = 1;
  for (const BandReport& b : report.bands) longest = std::max({longest, b.p90Seconds, b.meanSeconds});
  // Rounded up to a multiple of 10: 87.3 becomes 90, with grid labels at quarters of that.
  longest = std::ceil(longest / 10) * 10;

  const char* titles[2] = {"Win rate (95 % interval)",
                           "Round length in seconds (10th-90th percentile, mean)"};
  for (int panel = 0; panel < 2; ++panel) {
    const double left = kLeft[panel];
    svg.Text({{"x", S::Number(left + kPanelWidth / 2)}, {"y", "56"}, {"text-anchor", "middle"}},
             titles[panel]);
    // Grid lines and their labels: five steps of the axis.
    for (int k = 0; k <= 4; ++k) {
      const double y = kBottom - plotHeight * k / 4;
      svg.Empty("line", {{"x1", S::Number(left)},
                         {"y1", S::Number(y)},
                         {"x2", S::Number(left + kPanelWidth)},
                         {"y2", S::Number(y)},
                         {"stroke", "#ddd"}});
      const std::string label = panel == 0 ? std::to_string(25 * k) + " %" : S::Number(longest * k / 4);
      svg.Text({{"x", S::Number(left - 8)}, {"y", S::Number(y + 5)}, {"text-anchor", "end"}}, label);
    }
    svg.Empty("line", {{"x1", S::Number(left)},
                       {"y1", S::Number(kBottom)},
                       {"x2", S::Number(left + kPanelWidth)},
                       {"y2", S::Number(kBottom)},
                       {"stroke", "#333"}});
    for (std::size_t i = 0; i < report.bands.size(); ++i) {
      const BandReport& b = report.bands[i];
      const double middle = left + slot * (static_cast<double>(i) + 0.5);
      svg.Text({{"x", S::Number(middle)}, {"y", S::Number(kBottom + 22)}, {"text-anchor", "middle"}}, b.band);
      if (panel == 0) {
        // A rate of 0.8 fills 264 of the 330 units, so the bar runs from y 136 down to 400.
        const double top = kBottom - plotHeight * b.winRate;
        svg.Empty("rect", {{"class", "bar"},
                           {"x", S::Number(middle - slot * 0.3)},
                           {"y", S::Number(top)},
                           {"width", S::Number(slot * 0.6)},
                           {"height", S::Number(kBottom - top)},
                           {"fill", "#f2b705"}});
        const double yLow = kBottom - plotHeight * b.low, yHigh = kBottom - plotHeight * b.high;
        svg.Empty("line", {{"class", "interval"},
                           {"x1", S::Number(middle)},
                           {"y1", S::Number(yLow)},
                           {"x2", S::Number(middle)},
                           {"y2", S::Number(yHigh)},
                           {"stroke", "#333"},
                           {"stroke-width", "2"}});
        for (double y : {yLow, yHigh})
          svg.Empty("line", {{"x1", S::Number(middle - 8)},
                             {"y1", S::Number(y)},
                             {"x2", S::Number(middle + 8)},
                             {"y2", S::Number(y)},
                             {"stroke", "#333"},
                             {"stroke-width", "2"}});
        char rate[16];
        std::snprintf(rate, sizeof rate, "%.0f %%", 100 * b.winRate);
        // The label goes above whichever reaches higher, the bar or its interval; higher means the
        // smaller y, hence min.
        svg.Text(
            {{"x", S::Number(middle)}, {"y", S::Number(std::min(top, yHigh) - 8)}, {"text-anchor", "middle"}},
            rate);
      } else {
        // Never divides by 0, as the axis is at least 10 long.
        auto y = [&](double s) { return kBottom - plotHeight * s / longest; };
        // A rect hangs from its top edge, so it starts at the 90th percentile and reaches down to
        // the 10th.
        svg.Empty("rect", {{"class", "spread"},
                           {"x", S::Number(middle - slot * 0.15)},
                           {"y", S::Number(y(b.p90Seconds))},
                           {"width", S::Number(slot * 0.3)},
                           {"height", S::Number(y(b.p10Seconds) - y(b.p90Seconds))},
                           {"fill", "#3fc1c9"}});
        svg.Empty(
            "circle",
            {{"cx", S::Number(middle)}, {"cy", S::Number(y(b.meanSeconds))}, {"r", "5"}, {"fill", "#333"}});
        // The number written above the bar is the mean, which the dot marks, not the percentile at
        // the bar's top.
        svg.Text({{"x", S::Number(middle)}, {"y", S::Number(y(b.p90Seconds) - 8)}, {"text-anchor", "middle"}},
                 S::Number(b.meanSeconds) + " s");
      }
    }
  }
  svg.Close();
  return svg.Finish();
}

}  // namespace crumble::app
