// The headless runner: steps the World with a fixed simulated frame time, as fast as the machine
// allows, so a run with one seed repeats exactly.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>

namespace crumble {
class World;
}

namespace crumble::app {

struct RunLimits {
  std::optional<std::int64_t> frames;                       // stop after this many frames
  const volatile std::sig_atomic_t* interrupted = nullptr;  // set by a signal: stop cleanly
  double frameSeconds = 1.0 / 60.0;
};

class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world) : world_(world) {}
  // Loads the first scene, runs frames until a limit or a quit, shuts the world down. Exit code.
  int Run(const RunLimits& limits);

 private:
  World& world_;
};

}  // namespace crumble::app
