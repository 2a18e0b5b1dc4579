/*
 * Works out a RunPlan in two steps. Commands other than Play return early with little beyond their
 * mode; Play settles window or headless first, because the fields after it are derived from that
 * choice and from autoplay.
 */
#include "app/RunPlan.h"

namespace crumble::app {

RunPlan PlanRun(const Options& options, const std::function<bool()>& displayFound) {
  RunPlan plan;
  switch (options.command) {
    case Command::Notifications:
      plan.mode = RunMode::Notifications;
      return plan;
    case Command::Replay:
      plan.mode = RunMode::Replay;
      plan.replayInWindow = !options.headless && displayFound();
      plan.noDisplay = !options.headless && !plan.replayInWindow;
      return plan;
    case Command::Simulate:
      plan.mode = RunMode::Simulate;
      return plan;
    case Command::Balance:
      plan.mode = RunMode::Balance;
      return plan;
    case Command::Play:
      break;
  }
  plan.autoplay = options.autoplay;
  plan.rounds = options.rounds;
  const bool wantWindow = !options.headless && options.script.empty();
  const bool window = wantWindow && displayFound();
  plan.mode = window ? RunMode::Window : RunMode::Headless;
  if (!options.headless && !window) {
    plan.noDisplay = true;
    // A script or a frame count already gives the run something to do, so neither turns the
    // autopilot on here; a round count that was given is kept.
    if (!plan.autoplay && options.script.empty() && !options.frames) {
      plan.autoplay = true;
      if (!plan.rounds) plan.rounds = 3;
    }
  }
  if (window && options.benchmarkFrames) plan.autoplay = true;  // the benchmark draws an autoplayed round
  // Must follow both places that can switch autoplay on: computed earlier, a windowed benchmark
  // would get false.
  plan.adsPlayToEnd = !window || plan.autoplay;
  plan.endPanelLingers = window && plan.autoplay && !options.benchmarkFrames;
  plan.rememberWindow = window && options.screenshot.empty() && !options.benchmarkFrames;
  return plan;
}

}  // namespace crumble::app
