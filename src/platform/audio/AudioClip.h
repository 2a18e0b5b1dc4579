// AudioClip: a named piece of sound, held as PCM samples in memory.
//
// Units: 44100 frames a second; a frame is one sample per channel (1 mono, 2 stereo, interleaved
// left then right); samples are floats in [-1, 1] (int16 input is converted on the way in).
// Clips are immutable once made and shared through shared_ptr by every source that plays them.
// Not here: decoding files (the game's sounds are synthesised, Synth.h), resampling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace crumble {

inline constexpr int kAudioSampleRate = 44100;

class AudioClip {
 public:
  // `samples` interleaved, a whole number of frames; `channels` 1 or 2.
  [[nodiscard]] static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels,
                                                            std::vector<float> samples);
  [[nodiscard]] static std::shared_ptr<AudioClip> FromInt16(std::string name, int channels,
                                                            std::span<const std::int16_t> samples);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] int channels() const noexcept { return channels_; }
  [[nodiscard]] std::size_t frames() const noexcept {
    return samples_.size() / static_cast<std::size_t>(channels_);
  }
  [[nodiscard]] double lengthSeconds() const noexcept {
    return static_cast<double>(frames()) / kAudioSampleRate;
  }
  // Kept as 16-bit PCM, half the memory of floats and as much as a listener can tell apart.
  [[nodiscard]] std::span<const std::int16_t> samples() const noexcept { return samples_; }
  // One sample in [-1, 1).
  [[nodiscard]] float sample(std::size_t i) const noexcept {
    return static_cast<float>(samples_[i]) * kScale;
  }
  static constexpr float kScale = 1.0f / 32768.0f;  // from a stored sample to [-1, 1)

 private:
  AudioClip(std::string name, int channels, std::vector<std::int16_t> samples);

  std::string name_;
  int channels_;
  std::vector<std::int16_t> samples_;
};

}  // namespace crumble
