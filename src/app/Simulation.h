// The balance simulator behind `crumble simulate`: headless autoplayed rounds against the bots of one
// trophy standing, with an in-memory store, summed up as wins, losses and the mean play time.
//
// The rounds are shared out among `jobs` worker processes, each a whole game of its own playing its
// share one round after another, so that a run uses the machine's cores: rounds / jobs each, and one
// more for the first rounds % jobs. Worker k seeds its game with WorkerSeed(seed, k); worker 0 uses
// the run's seed itself, so one job plays exactly as a single game would. A seed and a job count give
// the same result run after run, whatever the machine. What the workers log comes out after the
// run, worker by worker, in their order.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "content/GameSetup.h"
#include "platform/physics/PhysicsWorld.h"

namespace crumble::app {

struct SimulationOptions {
  content::SetupOptions setup;  // the data, arena, clock and ad settings; seed and store are set here
  int rank = 0;                 // held at this for every round
  int rounds = 1;
  std::uint64_t seed = 1;
  int jobs = 1;  // worker processes; 1 plays in this process
  const volatile std::sig_atomic_t* interrupted = nullptr;
  // Told of everything the rounds ask of the physics (one job only): how the physics benchmark
  // records real rounds.
  PhysicsListener* physicsListener = nullptr;
  // Told of the rounds finished so far, all workers together, as they finish (a progress bar).
  std::function<void(int finished)> onProgress;
};

// One finished round, as the balance report reads it.
struct RoundSample {
  float seconds = 0;  // from the start of play to the round's end
  bool win = false;
  std::uint8_t place = 1;  // 1 for a win; else 1 + the bots still standing
};

struct SimulationResult {
  int exitCode = 0;  // 0, or the first failing worker's
  std::string error;
  int wins = 0;
  int losses = 0;
  double playSeconds = 0;            // summed over the rounds: from the start of play to each round's end
  std::vector<RoundSample> samples;  // every round, worker after worker, each in the order played

  [[nodiscard]] double meanSeconds() const noexcept {
    const int played = wins + losses;
    return played ? playSeconds / played : 0.0;
  }
};

// The worker count a run uses by default: enough to keep a desktop machine's cores busy, and fixed,
// so that a seed gives the same result on every machine.
inline constexpr int kDefaultSimulationJobs = 8;

// A run stopped by *interrupted (Ctrl-C, SIGTERM) ends with this code, as a shell reports SIGINT.
inline constexpr int kInterruptedExitCode = 130;

// Plays the rounds; workers' log lines go to `log` once they have all finished. Once *interrupted is
// set the workers are told to stop (SIGTERM) and the result is kInterruptedExitCode.
[[nodiscard]] SimulationResult RunSimulation(const SimulationOptions& options, std::ostream& log);

// The seed of worker k of a run seeded with `seed` (the seed itself for worker 0).
[[nodiscard]] std::uint64_t WorkerSeed(std::uint64_t seed, int worker) noexcept;

}  // namespace crumble::app
