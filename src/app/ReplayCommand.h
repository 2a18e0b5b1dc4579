// The app's side of replays: starting a recording for `--record FILE`, writing it out, and the
// `crumble replay [--headless] FILE` command (ReplayFile.h holds the format, Replay.h the recorder
// and the player).
#pragma once

#include <csignal>
#include <iosfwd>
#include <string>

#include "app/CommandLine.h"
#include "content/GameSetup.h"

namespace crumble {
class World;
}

namespace crumble::app {

class ReplayRecorder;

// A recorded run's clock must start at a known moment: now, as UTC text.
[[nodiscard]] std::string ClockStartNow();

// Adds the recorder to a set-up world, kept across loads: call after the autopilot (if any) is
// created and before the first frame. `adsPlayThrough`: the ad network plays adverts to their end.
ReplayRecorder& StartRecording(World& world, const Options& options, const content::SetupOptions& setup,
                               bool adsPlayThrough, bool autoplay);

// Writes the finished replay to `file` (through a temporary file beside it); false with a line on
// `err` when it cannot.
bool SaveRecording(ReplayRecorder& recorder, const std::string& file, std::ostream& err);

// Whether `file` can be written: checked before a recorded run starts.
[[nodiscard]] bool CanWriteRecording(const std::string& file);

// `crumble replay`: 0 identical, 1 diverged (or stopped before its end), 2 a file that cannot be
// played (with the reason). In a window (`window`, when there is a display and no --headless) it
// plays at the recorded pace: Space pauses and resumes, 1, 2 and 4 set the speed, Right (or .)
// steps one frame and pauses; each change is told on `err`.
int RunReplayCommand(const Options& options, bool window, const volatile std::sig_atomic_t* interrupted,
                     std::ostream& out, std::ostream& err);

// For a recorded run in a window: the game steps frames of a fixed 1/60 s, as many as the clock has
// made due (none in a loop that came early), so that its input is kept as compactly as a headless
// run's. The DesktopOptions::nextFrame of such a run.
class RecordedPace {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  bool Next(double clockSeconds, int index, double& frameSeconds) noexcept;

 private:
  double due_ = 0;  // clock seconds not yet stepped
};

}  // namespace crumble::app
