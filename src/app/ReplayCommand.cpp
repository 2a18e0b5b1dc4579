/*
 * Starts and saves recordings, and plays replay files back. A recording gathers the run's set-up
 * before the first frame; saving takes the finished replay from the recorder, encodes it and puts
 * it in place of the target file. Playback decodes a file, checks that this program and its data
 * can play it, builds a world from the recorded seed and hands the player to the window loop or
 * the headless runner. Either way BeforeFrame supplies the input and length of the next frame, and
 * End must come after the last frame and before the verdict is read.
 */
#include "app/ReplayCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "app/HeadlessRunner.h"
#include "app/Progress.h"
#include "app/Replay.h"
#include "content/GameSetup.h"
#include "platform/engine/World.h"
#include "platform/services/Clock.h"
#ifdef CRUMBLE_HAS_DESKTOP
#include "platform/audio/AudioMixer.h"
#include "platform/desktop/DesktopRunner.h"
#endif

namespace crumble::app {
namespace {

// 2^28 bytes, compared with the file's size before its contents are read into memory.
constexpr std::uintmax_t kLargestReplay = 256u << 20;

#ifdef CRUMBLE_HAS_DESKTOP
// Plays the replay in a window at its recorded pace, under the viewer's keys.
void PlayInWindow(World& world, ReplayPlayer& player, const Options& options,
                  const volatile std::sig_atomic_t* interrupted, std::ostream& err) {
  double speed = 1;
  bool paused = false;
  bool stepOnce = false;
  double budget = 0;  // seconds of recorded play due on screen
  desktop::DesktopOptions d;
  d.firstScene = content::kFirstScene;
  d.interrupted = interrupted;
  d.playerInput = false;
  // The world must outlive the loop: RunReplayCommand still has to compare the final state, and
  // shuts it down afterwards.
  d.shutdownWorld = false;
  d.title = "Crumble replay";
  d.width = options.width;
  d.height = options.height;
  d.onKey = [&](const char* key) {
    const std::string k = key;
    if (k == "Space") {
      paused = !paused;
      // Drops the play time saved up before the key, so that resuming starts with nothing due.
      budget = 0;
      err << (paused ? "replay: paused at step " + std::to_string(player.stepsPlayed()) : "replay: playing")
          << "\n";
    } else if (k == "1" || k == "2" || k == "4") {
      speed = k[0] - '0';
      err << "replay: speed " << k << "x\n";
    } else if (k == "Right" || k == ".") {
      paused = true;
      stepOnce = true;
    }
  };
  d.nextFrame = [&](double clockSeconds, int index, double& frameSeconds) {
    if (paused) {
      if (!stepOnce) return false;
      stepOnce = false;
      if (!player.BeforeFrame(frameSeconds)) return false;
      err << "replay: step " << player.stepsPlayed() << "\n";
      return true;
    }
    // The clock's time is added once a loop, at index 0, however many frames are then asked for.
    // The cap drops time after a stall: 0.1 s at speed 4 would add 0.4, but the budget stops at
    // 0.25, about fifteen frames of 1/60 s.
    if (index == 0) budget = std::min(budget + clockSeconds * speed, 0.25);
    if (budget <= 0 || !player.BeforeFrame(frameSeconds)) return false;
    // A frame is played as soon as anything is due, so the budget may fall below zero: 0.010 less
    // 1/60 leaves about -0.007, which later loops must make up first.
    budget -= frameSeconds;
    return true;
  };
  d.keepGoing = [&] { return !player.finished(); };
  (void)desktop::DesktopRunner().Run(world, d);
}
#endif

}  // namespace

bool RecordedPace::Next(double clockSeconds, int index, double& frameSeconds) noexcept {
  // Starting from nothing due, 0.040 s on the clock gives a frame at index 0 and at index 1; index
  // 2 returns false and about 0.007 s stays for the next loop. A negative clock difference counts
  // as none.
  if (index == 0) due_ = std::min(due_ + std::max(0.0, clockSeconds), 0.25);  // a stall is not caught up
  if (due_ < kFrameSeconds) return false;
  due_ -= kFrameSeconds;
  frameSeconds = kFrameSeconds;
  return true;
}

std::string ClockStartNow() {
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  return FormatUtc(UtcTime(now));
}

ReplayRecorder& StartRecording(World& world, const Options& options, const content::SetupOptions& setup,
                               bool adsPlayThrough, bool autoplay) {
  Replay r;
  r.version = ProgramVersion();
  r.dataChecksum = DataChecksum(options.dataDir);
  r.seed = setup.seed;
  r.arena = setup.arena;
  r.nowUtc = setup.nowUtc;
  r.adFill = setup.adFill.value_or("");
  r.adLatency = setup.adLatency.value_or("");
  r.adsPlayThrough = adsPlayThrough;
  r.watchAdsToEnd = autoplay;
  // Read now, so that what the run itself saves later is not taken for its starting profile.
  r.prefs = ReadProfile(setup.saveDir);
  auto& recorder = world.CreateObject("ReplayRecorder").AddComponent<ReplayRecorder>();
  recorder.replay = std::move(r);
  return recorder;
}

bool CanWriteRecording(const std::string& file) {
  // Append mode leaves an existing file's bytes alone; a file that did not exist is created empty.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  return static_cast<bool>(out);
}

bool SaveRecording(ReplayRecorder& recorder, const std::string& file, std::ostream& err) {
  const std::string bytes = EncodeReplay(recorder.Finish());
  const std::string temporary = file + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a write that fails that late still shows in the
    // test below.
    out.close();
    if (!out) {
      err << "crumble: cannot write the replay " << file << "\n";
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  // An earlier file of this name is replaced only once the new one is fully written.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    err << "crumble: cannot write the replay " << file << ": " << ec.message() << "\n";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

int RunReplayCommand(const Options& options, bool window, const volatile std::sig_atomic_t* interrupted,
                     std::ostream& out, std::ostream& err) {
  const std::string& file = options.replayFile;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    err << "crumble: cannot read the replay " << file << "\n";
    return 2;
  }
  if (size > kLargestReplay) {
    err << "crumble: " << file << " is not a replay this program plays: larger than 256 MB\n";
    return 2;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  DecodedReplay decoded = DecodeReplay(bytes.str());
  if (!decoded.replay) {
    err << "crumble: " << file << " is not a replay this program plays: " << decoded.error << "\n";
    return 2;
  }
  const Replay& replay = *decoded.replay;
  if (std::string why = WhyNotPlayable(replay, options.dataDir); !why.empty()) {
    err << "crumble: " << file << " cannot be replayed: " << why << "\n";
    return 2;
  }
  World world(replay.seed);
  const World::Scope current(world);  // the recorded presses and keys are delivered between frames
#ifdef CRUMBLE_HAS_DESKTOP
  if (window) AudioMixer::Install(world, AudioDrive::Device);
#else
  (void)window;  // without a desktop front end every replay plays headless
#endif
  std::string error;
  ReplayPlayer* player = SetUpReplay(world, replay, options.dataDir, error);
  if (!player) {
    err << "crumble: " << file << ": " << error << "\n";
    return 2;
  }
  Handle<ReplayPlayer> held = HandleOf(player);
#ifdef CRUMBLE_HAS_DESKTOP
  if (window) {
    PlayInWindow(world, *player, options, interrupted, err);
    const bool ended = held->finished();
    held->End();
    const std::string verdict = held->Verdict();
    const std::int64_t played = held->stepsPlayed();
    world.Shutdown();
    // A window closed early has no verdict to give, unless the replay had already diverged.
    if (!ended && held->divergedAt() == 0) {
      out << "replay: stopped at step " << played << " of " << replay.frames << std::endl;
      return 1;
    }
    out << verdict << std::endl;
    return verdict == "replay: identical" ? 0 : 1;
  }
#endif
  std::string verdict;
  Progress progress("replay", "steps", replay.frames);
  HeadlessRunner runner(world);
  RunLimits limits;
  limits.interrupted = interrupted;
  limits.beforeFrame = [&](double& seconds) {
    progress.Update(held->stepsPlayed());
    return held->BeforeFrame(seconds);
  };
  limits.afterLastFrame = [&] {
    progress.Finish();
    held->End();
    // Copied out inside the hook, so that nothing after Run needs the player.
    verdict = held->Verdict();
  };
  runner.Run(limits);
  // An interrupted playback has covered only part of the run, so no verdict is printed.
  if (interrupted && *interrupted) return 1;
  out << verdict << std::endl;
  return verdict == "replay: identical" ? 0 : 1;
}

}  // namespace crumble::app
