// How much faster than real time `crumble simulate` plays: 50 rounds on the standard (hex) arena,
// run in process the way the program's simulate command runs them (the game set up from data/, the
// local ad network's videos watched to their end, the rank held at the band's points, the autopilot
// playing through the menu, the joystick and the end panel, the headless runner stepping 1/60 s
// frames until the last round is done).
//
//   build/default/bench/bench_simulate
// speedup is the summed game seconds of play (from the start of play to each round's end, as the
// command's mean_seconds counts them) over the wall seconds of the whole run, set-up included.
// After the benchmark's table the figure of all runs together is printed alone on its own line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/HeadlessRunner.h"
#include "content/Autopilot.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::content {
namespace {

constexpr int kRounds = 50;
constexpr int kRank = 0;
constexpr std::uint64_t kSeed = 1;

struct Totals {
  double playSeconds = 0;
  double wallSeconds = 0;
};
Totals gTotals;

// One `crumble simulate --rank kRank --rounds kRounds --seed kSeed`; returns the summed play seconds.
double SimulateRounds() {
  World world(kSeed);
  SetupOptions setup;
  setup.dataDir = CRUMBLE_SOURCE_DIR "/data";
  setup.seed = kSeed;  // no save directory: the simulator keeps nothing
  if (SetUpGame(world, setup).exitCode != 0) return -1;
  if (auto* network = world.Service<SimulatedAdNetwork>()) network->SetAutoPlay(AdAutoPlay::WatchToEnd);
  world.Service<PrefsStore>()->SetInt("Rank", kRank);
  auto& pilot = world.CreateObject("Autopilot").AddComponent<Autopilot>();
  world.DontDestroyOnLoad(pilot.gameObject());
  pilot.hexMask = 1u << kHexLayer;
  double playSeconds = 0;
  pilot.onRoundFinished = [&](const RoundResult& r) {
    playSeconds += r.seconds;
    world.Service<PrefsStore>()->SetInt("Rank", kRank);
    if (r.round >= kRounds) world.Quit();
  };
  app::HeadlessRunner runner(world);
  (void)runner.Run(app::RunLimits{});
  return playSeconds;
}

void BM_Simulate50Rounds(benchmark::State& state) {
  double play = 0, wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double seconds = SimulateRounds();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (seconds < 0) {
      state.SkipWithError("the game's data did not load");
      return;
    }
    play += seconds;
    wall += took.count();
  }
  gTotals.playSeconds += play;
  gTotals.wallSeconds += wall;
  state.counters["play_seconds"] = play / static_cast<double>(state.iterations());
  state.counters["speedup"] = wall > 0 ? play / wall : 0.0;
}
BENCHMARK(BM_Simulate50Rounds)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace crumble::content

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& t = crumble::content::gTotals;
  if (t.wallSeconds > 0) std::printf("speedup=%.0f\n", t.playSeconds / t.wallSeconds);
  return 0;
}
