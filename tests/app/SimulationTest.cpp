// The balance simulator: rounds shared out among worker processes. A seed and a job count give the
// same result every run; every round is played and counted once, whatever the split; one job plays
// exactly as one game in this process would; broken data is reported once, before any worker starts.
// The rounds are played on the path arena, whose rounds are short.
#include "app/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/Autopilot.h"
#include "app/HeadlessRunner.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::app {
namespace {

SimulationOptions Options(int rounds, int jobs, std::uint64_t seed = 5) {
  SimulationOptions o;
  o.setup.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
  o.setup.arena = "path";
  o.rank = 14;
  o.rounds = rounds;
  o.seed = seed;
  o.jobs = jobs;
  return o;
}

struct SplitCase {
  const char* name;
  int rounds;
  int jobs;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SimulationSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SimulationSplitTest, EveryRoundIsPlayedOnceAndTheResultRepeats) {
  const SplitCase& c = GetParam();
  std::ostringstream log1, log2;
  SimulationOptions told = Options(c.rounds, c.jobs);
  std::vector<int> progress;
  told.onProgress = [&progress](int finished) { progress.push_back(finished); };
  const SimulationResult a = RunSimulation(told, log1);
  const SimulationResult b = RunSimulation(Options(c.rounds, c.jobs), log2);
  ASSERT_EQ(a.exitCode, 0) << a.error;
  EXPECT_EQ(a.wins + a.losses, c.rounds);
  EXPECT_GT(a.meanSeconds(), 2.0) << "rounds are played, not skipped";
  EXPECT_EQ(a.wins, b.wins);
  EXPECT_EQ(a.losses, b.losses);
  EXPECT_DOUBLE_EQ(a.playSeconds, b.playSeconds);
  EXPECT_EQ(log1.str(), log2.str()) << "the workers' logs come out in the same order";
  // Every round comes back as a sample, in the same order every run, and is told as it finishes.
  ASSERT_EQ(a.samples.size(), static_cast<std::size_t>(c.rounds));
  ASSERT_EQ(b.samples.size(), a.samples.size());
  double seconds = 0;
  int wins = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i) {
    EXPECT_EQ(a.samples[i].seconds, b.samples[i].seconds);
    EXPECT_EQ(a.samples[i].place, b.samples[i].place);
    EXPECT_GE(a.samples[i].place, 1);
    if (a.samples[i].win) {
      EXPECT_EQ(a.samples[i].place, 1);
    }
    seconds += a.samples[i].seconds;
    wins += a.samples[i].win ? 1 : 0;
  }
  EXPECT_EQ(wins, a.wins);
  EXPECT_NEAR(seconds, a.playSeconds, 0.01 * c.rounds);
  std::vector<int> expected(static_cast<std::size_t>(c.rounds));
  for (int i = 0; i < c.rounds; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(progress, expected);
}

INSTANTIATE_TEST_SUITE_P(Splits, SimulationSplitTest,
                         ::testing::Values(SplitCase{"OneJob", 3, 1}, SplitCase{"Uneven", 5, 3},
                                           SplitCase{"MoreJobsThanRounds", 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rounds played by hand: one world with the run's seed, the autopilot, the rank held. That
// world is drawn for and hears its sounds; the simulator's leaves both out, which must change no
// round on either arena.
class OneJobTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OneJobTest, PlaysAsOneGameInThisProcess) {
  World world(5);
  content::SetupOptions setup;
  setup.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
  setup.arena = GetParam();
  setup.seed = 5;
  ASSERT_EQ(content::SetUpGame(world, setup).exitCode, 0);
  world.Service<SimulatedAdNetwork>()->SetAutoPlay(AdAutoPlay::WatchToEnd);
  world.Service<PrefsStore>()->SetInt("Rank", 14);
  auto& pilot = world.CreateObject("Autopilot").AddComponent<content::Autopilot>();
  world.DontDestroyOnLoad(pilot.gameObject());
  pilot.hexMask = 1u << content::kHexLayer;
  std::vector<RoundSample> rounds;
  double seconds = 0;
  pilot.onRoundFinished = [&](const content::RoundResult& r) {
    rounds.push_back({static_cast<float>(r.seconds), r.win,
                      static_cast<std::uint8_t>(r.win ? 1 : std::clamp(1 + r.botsLeft, 1, 255))});
    seconds += r.seconds;
    world.Service<PrefsStore>()->SetInt("Rank", 14);
    if (r.round >= 3) world.Quit();
  };
  HeadlessRunner runner(world);
  ASSERT_EQ(runner.Run(RunLimits{}), 0);

  SimulationOptions options = Options(3, 1);
  options.setup.arena = GetParam();
  std::ostringstream log;
  const SimulationResult r = RunSimulation(options, log);
  ASSERT_EQ(r.samples.size(), rounds.size());
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    EXPECT_EQ(r.samples[i].seconds, rounds[i].seconds) << "round " << i + 1;
    EXPECT_EQ(r.samples[i].win, rounds[i].win) << "round " << i + 1;
    EXPECT_EQ(r.samples[i].place, rounds[i].place) << "round " << i + 1;
  }
  EXPECT_DOUBLE_EQ(r.playSeconds, seconds);
}

INSTANTIATE_TEST_SUITE_P(Arenas, OneJobTest, ::testing::Values("path", "hex"),
                         [](const auto& info) { return std::string(info.param); });

TEST(SimulationTest, BrokenDataIsReportedOnceWithoutPlaying) {
  SimulationOptions o = Options(4, 4);
  o.setup.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "no-such-data";
  std::ostringstream log;
  const SimulationResult r = RunSimulation(o, log);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.error.find("no-such-data"), std::string::npos) << r.error;
  EXPECT_EQ(r.wins + r.losses, 0);
  EXPECT_EQ(log.str(), "") << "no worker started";
}

TEST(SimulationTest, WorkersGetDistinctSeedsAndTheFirstKeepsTheRunsOwn) {
  EXPECT_EQ(WorkerSeed(42, 0), 42u);
  EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(42, 2));
  EXPECT_NE(WorkerSeed(42, 1), WorkerSeed(43, 1));
}

}  // namespace
}  // namespace crumble::app
