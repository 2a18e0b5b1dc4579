// RunPlan: what one launch of the program does, decided from its command line before anything runs:
// which command, in a window or headless, whether the autopilot plays and for how many rounds, and
// the settings that follow from those. main() makes the plan, then carries it out; the plan alone is
// what the tests check for a set of options.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/CommandLine.h"

namespace crumble::app {

enum class RunMode : std::uint8_t { Notifications, Replay, Simulate, Balance, Window, Headless };

struct RunPlan {
  RunMode mode = RunMode::Headless;
  // A replay plays in a window.
  bool replayInWindow = false;
  // A window was wanted (no --headless) and there is no display: the program says so and plays
  // headless, three autoplayed rounds when nothing else was asked for.
  bool noDisplay = false;
  bool autoplay = false;
  std::optional<int> rounds;  // the autopilot quits after this many
  // Nobody closes an advert by hand (headless, or the autopilot plays): adverts play to their end.
  bool adsPlayToEnd = true;
  // Somebody watches the autopilot in a window: its end panel stays up long enough to be read.
  bool endPanelLingers = false;
  // A player's window is kept where it was left; a tool's pictures and benchmarks open as asked.
  bool rememberWindow = false;
};

// `displayFound` is asked at most once, and only when a window is wanted (it may start the video
// system to look).
[[nodiscard]] RunPlan PlanRun(const Options& options, const std::function<bool()>& displayFound);

}  // namespace crumble::app
