// Replays: recording a run's input as the player gave it, and playing it back without them.
//
// The input enters the game at two places, and both are kept there:
//   - the joystick's two values, read by the player's character every frame: the recorder rounds
//     them to whole 127ths in its Update (after the autopilot's, before the character's) and keeps
//     them; the player sets the same values at the same place;
//   - presses: every click a button takes (ButtonClicks), the back and confirm keys (UiKeys) and the
//     application's pause, kept with the frame they came before (the player's, from the front end)
//     or in (the autopilot's, in its Update), and made again at that moment.
// Everything else follows from the seed. Both components live on an object kept across scene
// loads, created where the autopilot's is, before the first scene: the order of Updates is the same
// with or without the autopilot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {
class Button;
class FloatingJoystick;
class PrefsStore;
class World;
}  // namespace crumble

namespace crumble::app {

// The program's version, as a replay keeps it.
[[nodiscard]] std::string ProgramVersion();

// A checksum of every file under the data folder (their paths and bytes), in path order.
[[nodiscard]] std::uint64_t DataChecksum(const std::filesystem::path& dataDir);

// A hash of what a run ends in: the frame count, the random generator's position, every player's
// and bot's place and life, the money, trophies, state and bots left of the round, the hexes left.
[[nodiscard]] std::uint64_t StateHash(World& world);

// The profile in saveDir/prefs.sqlite3, every key and value (none when there is no such file).
[[nodiscard]] std::vector<ReplayPref> ReadProfile(const std::filesystem::path& saveDir);
// Writes the kept profile into a store.
void RestoreProfile(PrefsStore& store, const std::vector<ReplayPref>& prefs);

// The joystick value in whole 127ths, as a recorded run steers.
[[nodiscard]] std::int8_t QuantiseStick(float value) noexcept;

class ReplayRecorder final : public Component {
 public:
  // The set-up half of the replay (everything but the frames and hashes); set before the first frame.
  Replay replay;
  // The length of the frames to come, told by whoever runs them.
  double frameSeconds = 1.0 / 60.0;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

  // After the last frame: the whole replay, its final hash included.
  [[nodiscard]] Replay Finish();

 private:
  void Pressed(ReplayPress press, std::uint32_t index = 0);
  ReplayStepWriter writer_;
  ReplayStep step_;                  // the frame being played
  std::vector<ReplayEvent> before_;  // presses since the last frame, for the next
  Handle<FloatingJoystick> joystick_;
  bool paused_ = false;
};

class ReplayPlayer final : public Component {
 public:
  // Set before the first frame.
  Replay replay;

  // Before each frame: reads its input, makes the presses that came before it and gives its length.
  // False when there is no frame left or the replay has gone another way.
  bool BeforeFrame(double& frameSeconds);
  // After the last frame: compares the final state.
  void End();

  void Update() override;
  void LateUpdate() override;

  [[nodiscard]] std::int64_t stepsPlayed() const noexcept { return played_; }
  [[nodiscard]] bool finished() const noexcept { return done_; }
  // 0 while the replay goes as recorded; else the step (1-based frame) where it went another way.
  [[nodiscard]] std::int64_t divergedAt() const noexcept { return diverged_; }
  // "replay: identical" or "replay: diverged at step N".
  [[nodiscard]] std::string Verdict() const;

 private:
  void Diverge() noexcept;
  bool Press(const ReplayEvent& e);
  std::string inputs_;  // kept here: the reader looks into it
  ReplayStepReader reader_{std::string_view{}};
  bool started_ = false;
  ReplayStep step_;
  std::int64_t played_ = 0;
  std::int64_t diverged_ = 0;
  bool done_ = false;
  Handle<FloatingJoystick> joystick_;
};

// Refuses a replay this program cannot play as it was made: another version's, or one over other
// data. Empty when it can.
[[nodiscard]] std::string WhyNotPlayable(const Replay& replay, const std::filesystem::path& dataDir);

// Sets the game up on `world` as the recorded run was (seed, arena, clock, ads, profile, an
// in-memory store) and adds the player, kept across loads; returns it, or null with `error` set.
ReplayPlayer* SetUpReplay(World& world, const Replay& replay, const std::filesystem::path& dataDir,
                          std::string& error);

}  // namespace crumble::app
