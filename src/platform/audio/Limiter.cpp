#include "platform/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace crumble {

namespace {
// A cut smaller than this is none: the release would otherwise only approach it, and sound after a
// loud moment would never again pass through unchanged.
constexpr float kNoCut = 1e-5f;
}  // namespace

Limiter::Limiter(int sampleRate, float holdSeconds, float releaseSeconds) noexcept
    : release_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-4f) * static_cast<float>(sampleRate)))),
      holdFrames_(static_cast<std::size_t>(std::max(holdSeconds, 0.0f) * static_cast<float>(sampleRate))) {}

void Limiter::Process(float* stereo, std::size_t frames) noexcept {
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = stereo + 2 * f;
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    // The most this frame may be multiplied by; a frame in the ceiling's reach needs no cut.
    const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
    if (allowed < 1.0f - cut_) {
      cut_ = 1.0f - allowed;
      heldFor_ = holdFrames_;
    } else if (heldFor_ > 0) {
      --heldFor_;
    } else if (cut_ > 0.0f) {
      // The cut shrinks rather than the gain growing: near 1 a float gain could not take steps this small.
      cut_ *= 1.0f - release_;
      if (cut_ < kNoCut) cut_ = 0.0f;
    }
    if (cut_ > 0.0f) {
      const float gain = 1.0f - cut_;
      frame[0] *= gain;
      frame[1] *= gain;
    }
  }
}

}  // namespace crumble
