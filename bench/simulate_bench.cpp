// How much faster than real time `crumble simulate` plays: 50 rounds on the standard (hex) arena,
// run the way the program's simulate command runs them (app/Simulation.h: the game set up from data/,
// the local ad network's videos watched to their end, the rank held at the band's points, the
// autopilot playing through the menu, the joystick and the end panel, the headless runner stepping
// 1/60 s frames until the last round is done), with the command's default worker processes and
// with one process.
//
//   build/default/bench/bench_simulate
// speedup is the summed game seconds of play (from the start of play to each round's end, as the
// command's mean_seconds counts them) over the wall seconds of the whole run, set-up included.
// After the benchmark's table the figures of all runs together are printed alone on their lines:
// `speedup=` (the default workers) and `speedup_one_process=`, the latter again as
// `simulate_x_per_core=` (one process plays on one core: how far the game itself has to go).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "app/Simulation.h"

namespace crumble::app {
namespace {

constexpr int kRounds = 50;
constexpr int kRank = 0;
constexpr std::uint64_t kSeed = 1;

struct Totals {
  double playSeconds = 0;
  double wallSeconds = 0;
};
Totals gTotals[2];  // by the number of jobs: the default, one

void BM_Simulate50Rounds(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  double play = 0, wall = 0;
  for (auto _ : state) {
    SimulationOptions options;
    options.setup.dataDir = CRUMBLE_SOURCE_DIR "/data";
    options.rank = kRank;
    options.rounds = kRounds;
    options.seed = kSeed;
    options.jobs = jobs;
    std::ostringstream log;  // the workers' log lines, not wanted here
    const auto start = std::chrono::steady_clock::now();
    const SimulationResult r = RunSimulation(options, log);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (r.exitCode != 0) {
      state.SkipWithError(r.error.empty() ? "the simulation failed" : r.error.c_str());
      return;
    }
    play += r.playSeconds;
    wall += took.count();
  }
  Totals& t = gTotals[jobs == 1 ? 1 : 0];
  t.playSeconds += play;
  t.wallSeconds += wall;
  state.counters["play_seconds"] = play / static_cast<double>(state.iterations());
  state.counters["speedup"] = wall > 0 ? play / wall : 0.0;
}
BENCHMARK(BM_Simulate50Rounds)
    ->ArgName("jobs")
    ->Arg(kDefaultSimulationJobs)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
}  // namespace crumble::app

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto* t = crumble::app::gTotals;
  if (t[0].wallSeconds > 0) std::printf("speedup=%.0f\n", t[0].playSeconds / t[0].wallSeconds);
  if (t[1].wallSeconds > 0) {
    std::printf("speedup_one_process=%.0f\n", t[1].playSeconds / t[1].wallSeconds);
    std::printf("simulate_x_per_core=%.0f\n", t[1].playSeconds / t[1].wallSeconds);
  }
  return 0;
}
