// AudioMixer: the world's sound service. It keeps every playing voice (each source's main voice
// and its one-shots), advances them, mixes them into stereo frames, and records what started.
//
// Two ways to drive it, chosen at Install:
// - AudioDrive::WorldClock (headless runs, tests): voices follow the World's real clock; the mixer
//   catches up whenever a source plays, stops or asks whether it plays. Nothing is rendered.
// - AudioDrive::Device (the desktop): the audio device pulls frames with Mix, which advances voices.
// Sound runs on real time: timeScale does not slow or pause it.
// Mixing: each voice adds sample × listenerVolume × source volume × the one-shot's volume scale
// (0 when muted, or when its source is muted); mono clips go to both channels; the sum goes through
// the master limiter (Limiter.h), so however many sounds pile up no sample reaches full scale, and a
// mix that stays under Limiter::kCeiling passes unchanged. Output is interleaved stereo, left then
// right, at kAudioSampleRate.
// Main thread only: a device that runs its own thread must be fed from the main thread (queueing).
// Not here: the audio device itself, resampling, effects, 3D attenuation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Limiter.h"
#include "platform/engine/Handle.h"

namespace crumble {

class AudioClip;
class AudioSource;
class World;

enum class AudioDrive : std::uint8_t { WorldClock, Device };

// One start of a sound: what a headless run reports as having played.
struct PlayRecord {
  double gameTime;     // seconds of game time when it started
  double realTime;     // seconds of real time when it started
  std::string source;  // the name of the source's object
  std::string clip;
  float volume;  // the source's volume, times the volume scale for a one-shot
  bool oneShot;
  friend bool operator==(const PlayRecord&, const PlayRecord&) = default;
};

class AudioMixer {
 public:
  static AudioMixer& Install(World& world, AudioDrive drive = AudioDrive::WorldClock);
  // The installed mixer, or null.
  [[nodiscard]] static AudioMixer* Find(const World& world) noexcept;

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  float listenerVolume = 1.0f;  // 0 to 1, over everything
  bool muted = false;           // silences the mix; voices still advance and starts are still logged
  bool recording = true;        // keep the play log (long simulations may turn it off)

  // ---- the device side (AudioDrive::Device only)
  // Writes `frames` stereo frames (2 × frames floats) and advances every voice by as many.
  void Mix(float* out, std::size_t frames) noexcept;
  // Advances every voice without producing sound.
  void Skip(std::size_t frames) noexcept;

  // ---- headless side (AudioDrive::WorldClock only; called by the sources, harmless to call)
  // Advances the voices to the World's real clock.
  void Sync() noexcept;

  [[nodiscard]] AudioDrive drive() const noexcept { return drive_; }
  [[nodiscard]] const std::vector<PlayRecord>& log() const noexcept { return log_; }
  void ClearLog() noexcept { log_.clear(); }
  // Voices that have not reached their end (a looping main voice never does), after catching up.
  [[nodiscard]] std::size_t voiceCount();

  // ---- used by AudioSource
  void StartMain(AudioSource& source, std::shared_ptr<const AudioClip> clip);
  void StartOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale);
  void StopMain(const AudioSource& source) noexcept;
  void StopAll(const AudioSource& source) noexcept;
  [[nodiscard]] bool IsPlayingMain(const AudioSource& source);

 private:
  struct Voice {
    Handle<AudioSource> source;
    const AudioSource* owner;  // identity only, for stopping; read through `source`
    std::shared_ptr<const AudioClip> clip;
    std::size_t position;  // next frame to play
    float volumeScale;
    bool oneShot;
    bool done;
  };

  AudioMixer(World& world, AudioDrive drive) : world_(world), drive_(drive) {}
  void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);
  [[nodiscard]] std::int64_t ClockFrame() const noexcept;  // the World's real clock in frames
  void Advance(std::size_t frames) noexcept;
  void Prune() noexcept;

  World& world_;
  AudioDrive drive_;
  std::vector<Voice> voices_;
  std::vector<PlayRecord> log_;
  std::int64_t syncedFrame_ = 0;  // WorldClock: the real-clock frame the voices stand at
  Limiter limiter_{kAudioSampleRate};
};

}  // namespace crumble
