// The headless runner: steps the World with a fixed simulated frame time, as fast as the machine
// allows, so a run with one seed repeats exactly.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>

namespace crumble {
class World;
}

namespace crumble::app {

class ScriptDriver;

struct RunLimits {
  std::optional<std::int64_t> frames;                       // stop after this many frames
  const volatile std::sig_atomic_t* interrupted = nullptr;  // set by a signal: stop cleanly
  double frameSeconds = 1.0 / 60.0;
  ScriptDriver* script = nullptr;   // advanced before every frame; its failure is exit code 1
  std::function<bool()> keepGoing;  // asked before every frame; false ends the run
  // Asked before every frame, after the script: may set the frame's length (a replay plays its own);
  // false ends the run.
  std::function<bool(double& frameSeconds)> beforeFrame;
  std::function<void()> afterLastFrame;  // after the last frame, before the world shuts down
};

class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world) : world_(world) {}
  // Loads the first scene, runs frames until a limit, a quit or the script's end, then shuts the
  // world down (the quit callbacks run). Returns the exit code.
  int Run(const RunLimits& limits);

 private:
  World& world_;
};

}  // namespace crumble::app
