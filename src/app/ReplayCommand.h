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

// `crumble replay`: 0 identical, 1 diverged, 2 a file that cannot be played (with the reason).
int RunReplayCommand(const Options& options, const volatile std::sig_atomic_t* interrupted, std::ostream& out,
                     std::ostream& err);

}  // namespace crumble::app
