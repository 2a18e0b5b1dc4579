// The round lines of fixed seeds on both arenas, pinned: autoplayed rounds and the balance
// simulator. A change that is not meant to change play (a faster search, a leaner physics step, a
// different start-up) must leave every one of these lines exactly as it is. When a change is meant
// to change play on an arena, its new lines go here with the reason in its commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

struct GoldenCase {
  const char* name;
  std::vector<std::string> args;  // after the program's name; a save folder is added for played rounds
  std::vector<std::string> lines;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.name;
}

// Only the lines the run prints about its rounds: "round N: ..." or the simulator's summary.
std::vector<std::string> ResultLines(const std::string& out) {
  std::vector<std::string> kept;
  for (const std::string& line : Lines(out))
    if (line.rfind("round ", 0) == 0 || line.rfind("wins=", 0) == 0) kept.push_back(line);
  return kept;
}

class GoldenRoundsTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRoundsTest, TheSameSeedPlaysTheSameRounds) {
  const GoldenCase& c = GetParam();
  std::vector<std::string> args = c.args;
  TempDir save("golden");
  if (args.front() == "--headless") {
    args.push_back("--save-dir");
    args.push_back(save.path().string());
  }
  const RunResult r = RunCrumble(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ResultLines(r.out), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    HexArena, GoldenRoundsTest,
    ::testing::Values(
        GoldenCase{"AutoplaySeed1",
                   {"--headless", "--seed", "1", "--arena", "hex", "--autoplay", "--rounds", "3"},
                   {"round 1: win bots_left=0 money=100 rank=1 seconds=31.87",
                    "round 2: win bots_left=0 money=200 rank=2 seconds=34.48",
                    "round 3: win bots_left=0 money=300 rank=3 seconds=32.12"}},
        GoldenCase{"AutoplaySeed7",
                   {"--headless", "--seed", "7", "--arena", "hex", "--autoplay", "--rounds", "3"},
                   {"round 1: win bots_left=0 money=100 rank=1 seconds=34.55",
                    "round 2: win bots_left=0 money=200 rank=2 seconds=41.40",
                    "round 3: win bots_left=0 money=300 rank=3 seconds=39.30"}},
        GoldenCase{"SimulateRank0",
                   {"--arena", "hex", "simulate", "--rank", "0", "--rounds", "8", "--seed", "1"},
                   {"wins=7 losses=1 mean_seconds=32.11"}},
        GoldenCase{"SimulateRank14",
                   {"--arena", "hex", "simulate", "--rank", "14", "--rounds", "8", "--seed", "1"},
                   {"wins=6 losses=2 mean_seconds=40.05"}},
        GoldenCase{"SimulateRank28",
                   {"--arena", "hex", "simulate", "--rank", "28", "--rounds", "8", "--seed", "1"},
                   {"wins=2 losses=6 mean_seconds=31.56"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PathRun, GoldenRoundsTest,
    ::testing::Values(
        GoldenCase{"AutoplaySeed1",
                   {"--headless", "--seed", "1", "--arena", "path", "--autoplay", "--rounds", "3"},
                   {"round 1: win bots_left=0 money=100 rank=1 seconds=34.02",
                    "round 2: win bots_left=0 money=200 rank=2 seconds=24.73",
                    "round 3: win bots_left=0 money=300 rank=3 seconds=18.47"}},
        GoldenCase{"AutoplaySeed7",
                   {"--headless", "--seed", "7", "--arena", "path", "--autoplay", "--rounds", "3"},
                   {"round 1: win bots_left=0 money=100 rank=1 seconds=21.70",
                    "round 2: win bots_left=0 money=200 rank=2 seconds=33.50",
                    "round 3: win bots_left=0 money=300 rank=3 seconds=38.33"}},
        GoldenCase{"SimulateRank0",
                   {"--arena", "path", "simulate", "--rank", "0", "--rounds", "8", "--seed", "1"},
                   {"wins=8 losses=0 mean_seconds=27.22"}},
        GoldenCase{"SimulateRank14",
                   {"--arena", "path", "simulate", "--rank", "14", "--rounds", "8", "--seed", "1"},
                   {"wins=5 losses=3 mean_seconds=43.73"}},
        GoldenCase{"SimulateRank28",
                   {"--arena", "path", "simulate", "--rank", "28", "--rounds", "8", "--seed", "1"},
                   {"wins=0 losses=8 mean_seconds=45.51"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble::testing
