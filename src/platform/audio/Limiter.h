// Limiter: the master bus's peak limiter. Whatever plays together, no output sample goes past
// ±kCeiling, and the sound is not delayed.
//
// When a frame would pass the ceiling the gain drops at once to what that frame needs, holds there
// for `holdSeconds` (so it does not ride up and down inside one wave of a low sound), then recovers
// smoothly towards 1 (exponentially, `releaseSeconds` to close about two thirds of the way).
// Both channels of a frame share one gain, so the stereo picture stays where it was. Input that
// never passes the ceiling comes out exactly as it went in.
// Units: samples in [-1, 1] (louder input is allowed: it is what this is for), seconds of sound.
// Not here: compression of quiet sounds, look-ahead, per-voice gains (AudioMixer).
#pragma once

#include <cstddef>

namespace crumble {

class Limiter {
 public:
  // -1 dBFS: room for the device's conversion to 16-bit and for resampling's overshoot.
  static constexpr float kCeiling = 0.891f;

  explicit Limiter(int sampleRate, float holdSeconds = 0.005f, float releaseSeconds = 0.12f) noexcept;

  // Limits `frames` interleaved stereo frames (2 × frames floats) in place.
  void Process(float* stereo, std::size_t frames) noexcept;
  // The gain the next frame starts from: 1 when nothing has been held down.
  [[nodiscard]] float gain() const noexcept { return 1.0f - cut_; }

 private:
  float cut_ = 0.0f;         // 1 minus the gain
  float release_;            // the share of the way back to 1 made in one frame
  std::size_t holdFrames_;   // frames the gain stays down after the last frame that needed it
  std::size_t heldFor_ = 0;  // frames left of the current hold
};

}  // namespace crumble
