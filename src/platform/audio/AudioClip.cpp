/*
 * Builds clips of 16-bit samples: both factories end in the private constructor, which checks the
 * channel count and that the samples form whole frames.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

#include "platform/engine/Assert.h"

namespace crumble {

AudioClip::AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  // Checked first, since the next check and frames() divide by the channel count.
  CRUMBLE_ASSERT(channels_ == 1 || channels_ == 2, "audio clips are mono (1 channel) or stereo (2)");
  CRUMBLE_ASSERT(samples_.size() % static_cast<std::size_t>(channels_) == 0,
                 "a stereo clip needs a sample for both channels of every frame");
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, std::vector<float> samples) {
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Rounded to the nearest step; what lies outside [-1, 1] (or is not a number) is held at the ends.
    const float v = samples[i] * 32768.0f;
    // 0.5 becomes 16384 and -1 becomes -32768, but 1 would give 32768, one more than int16 holds,
    // so it is held at 32767. NaN fails both comparisons and ends at -32768.
    pcm[i] = static_cast<std::int16_t>(v >= 32767.0f ? 32767 : v > -32768.0f ? std::lround(v) : -32768);
  }
  // make_shared can't reach the private constructor, hence the plain new.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, std::move(pcm)));
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int channels,
                                                std::span<const std::int16_t> samples) {
  return std::shared_ptr<AudioClip>(
      new AudioClip(std::move(name), channels, std::vector<std::int16_t>(samples.begin(), samples.end())));
}

}  // namespace crumble
