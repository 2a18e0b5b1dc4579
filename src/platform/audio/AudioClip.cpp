#include "platform/audio/AudioClip.h"

#include "platform/engine/Assert.h"

namespace crumble {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  CRUMBLE_ASSERT(channels_ == 1 || channels_ == 2, "audio clips are mono (1 channel) or stereo (2)");
  CRUMBLE_ASSERT(samples_.size() % static_cast<std::size_t>(channels_) == 0,
                 "a stereo clip needs a sample for both channels of every frame");
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, std::vector<float> samples) {
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), channels, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int channels,
                                                std::span<const std::int16_t> samples) {
  std::vector<float> converted(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) converted[i] = static_cast<float>(samples[i]) / 32768.0f;
  return FromFloat(std::move(name), channels, std::move(converted));
}

}  // namespace crumble
