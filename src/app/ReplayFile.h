// ReplayFile: what `--record FILE` keeps of a run and `crumble replay FILE` plays again, and its
// bytes on disk. The README's "Replay files" section is the format's reference; kReplayFormat is its
// version, raised whenever the bytes change meaning.
//
// A replay holds the run's set-up (seed, program version, data checksum, arena, clock start, ad
// settings, the profile as it stood at the start) and the player's input frame by frame: the frame's
// length, the joystick's two values as the game consumed them (whole 127ths: a recorded run steers
// with the stick rounded so), the buttons pressed (by their place among the buttons of the active
// objects, in creation order), the back and confirm keys and the application's pause. Unchanged
// input costs nothing: a run of frames that changes nothing is one count. Every `checkpointEvery`
// frames, and after the last, a hash of the game's state is kept, so a replay that goes another way
// is caught near the frame where it did.
//
// Reading checks everything (sizes, counts, the input stream's every operation, a checksum of the
// whole file) before anything plays: a damaged or hostile file is one clear error, never a crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crumble::app {

inline constexpr std::uint8_t kReplayFormat = 1;

// One kept preference of the profile the run started from.
struct ReplayPref {
  std::string key;
  bool isText = false;
  std::int32_t number = 0;
  std::string text;
};

// One press within a frame: a button (by index), or the back or confirm key, or the application's
// pause changing.
enum class ReplayPress : std::uint8_t { Button, Back, Confirm, Pause, Resume };

struct ReplayEvent {
  ReplayPress press = ReplayPress::Button;
  bool inFrame = false;     // pressed during the frame (by an autopilot) rather than before it
  std::uint32_t index = 0;  // the button's place, for ReplayPress::Button
};

// The input of one frame, as the player (or the autopilot) gave it.
struct ReplayStep {
  double frameSeconds = 1.0 / 60.0;
  bool hasStick = false;   // a joystick was there to read
  std::int8_t stickX = 0;  // 127ths
  std::int8_t stickY = 0;
  std::vector<ReplayEvent> events;
};

struct Replay {
  std::string version;  // the program's
  std::uint64_t dataChecksum = 0;
  std::uint64_t seed = 1;
  std::string arena;   // empty: the profile's choice
  std::string nowUtc;  // the clock's start, yyyy-mm-ddThh:mm:ssZ
  std::string adFill;  // as given on the command line; empty when not
  std::string adLatency;
  bool adsPlayThrough = false;  // the ad network played every advert to its end by itself
  bool watchAdsToEnd =
      false;  // the player (the autopilot) also asked every showing advert to play to its end
  std::vector<ReplayPref> prefs;
  std::int64_t frames = 0;
  std::string inputs;  // the encoded steps (ReplayStepWriter)
  std::uint32_t checkpointEvery = 50;
  std::vector<std::uint64_t> checkpoints;  // after frames every, 2·every, ...
  std::uint64_t finalHash = 0;             // after the last frame
};

// Appends steps to an encoded input stream, folding runs of unchanged frames into one count.
class ReplayStepWriter {
 public:
  void Add(const ReplayStep& step);
  // The stream with every step added; call once, at the end.
  [[nodiscard]] std::string Finish();
  [[nodiscard]] std::int64_t frames() const noexcept { return frames_; }

 private:
  void FlushRun();
  std::string out_;
  std::int64_t frames_ = 0;
  std::int64_t run_ = 0;  // frames after the last written one that changed nothing
  bool first_ = true;
  double frameSeconds_ = 0;
  bool hasStick_ = false;
  std::int8_t x_ = 0, y_ = 0;
};

// Reads an encoded input stream back, step by step. The stream must have passed DecodeReplay (or
// CheckSteps): reading does no checking of its own beyond not running past the end.
class ReplayStepReader {
 public:
  explicit ReplayStepReader(std::string_view inputs) : in_(inputs) {}
  // The next frame's input; false after the last.
  bool Next(ReplayStep& step);

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::int64_t runLeft_ = 0;
  ReplayStep current_;
};

[[nodiscard]] std::string EncodeReplay(const Replay& replay);

struct DecodedReplay {
  std::optional<Replay> replay;
  std::string error;  // why the bytes are not a replay this program reads
};
[[nodiscard]] DecodedReplay DecodeReplay(std::string_view bytes);

// How many frames an input stream holds, or an error saying where it is broken.
struct CheckedSteps {
  std::int64_t frames = 0;
  std::string error;
};
[[nodiscard]] CheckedSteps CheckSteps(std::string_view inputs);

}  // namespace crumble::app
