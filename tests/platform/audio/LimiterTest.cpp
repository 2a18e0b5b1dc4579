/*
 * Feeds generated sine waves through the limiter and compares the result with a saved copy of the
 * input, because Process works in place. The checks cover untouched quiet input, a loud burst
 * followed by recovery on the same limiter, and many one-shots mixed through an AudioMixer. Stereo
 * samples are interleaved, so frame i is at 2 * i and 2 * i + 1.
 */
#include "platform/audio/Limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

// `frames` stereo frames of a sine of `amplitude` at `hertz`, the right channel at `rightShare` of
// the left.
std::vector<float> Sine(float amplitude, float hertz, std::size_t frames, float rightShare = 1.0f) {
  std::vector<float> out(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const float x = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hertz * static_cast<float>(i) /
                                         static_cast<float>(kAudioSampleRate));
    out[2 * i] = x;
    out[2 * i + 1] = x * rightShare;
  }
  return out;
}

// `from` counts floats, not frames; an empty range gives 0.
float Peak(const std::vector<float>& samples, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

TEST(Limiter, InputUnderTheCeilingPassesSampleForSample) {
  const std::vector<float> cases[] = {
      std::vector<float>(2000, 0.0f), Sine(0.5f, 440, 4000),
      Sine(Limiter::kCeiling, 60, 4000, -0.5f),  // right at the ceiling, the channels apart
  };
  for (const std::vector<float>& in : cases) {
    Limiter limiter(kAudioSampleRate);
    std::vector<float> out = in;
    limiter.Process(out.data(), out.size() / 2);
    EXPECT_EQ(out, in);
    EXPECT_EQ(limiter.gain(), 1.0f);
  }
}

TEST(Limiter, ALoudBurstStaysUnderTheCeilingThenQuietSoundPassesUnchangedAgain) {
  // One limiter serves both halves of the test, since the recovery starts from the gain the burst
  // left behind.
  Limiter limiter(kAudioSampleRate);
  const std::size_t half = kAudioSampleRate / 2;
  std::vector<float> loud = Sine(3.0f, 110, half, 0.25f);
  const std::vector<float> original = loud;
  limiter.Process(loud.data(), half);
  EXPECT_LE(Peak(loud), Limiter::kCeiling * 1.0001f);
  // The burst holds 2 * half floats, so this start skips its first quarter second, while the gain
  // may still be settling.
  EXPECT_GT(Peak(loud, loud.size() / 2), Limiter::kCeiling * 0.99f) << "cut to the ceiling, not below it";
  for (std::size_t i = 0; i < half; ++i) {
    // Frame 0 of the sine is exactly 0, and dividing by it or by tiny samples would make the ratio
    // meaningless.
    if (std::fabs(original[2 * i]) <= 0.01f) continue;
    ASSERT_NEAR(loud[2 * i + 1] / loud[2 * i], 0.25f, 1e-4f) << "one gain for both channels, frame " << i;
  }

  const std::size_t twoSeconds = 2 * kAudioSampleRate;
  std::vector<float> recovering = Sine(0.3f, 440, twoSeconds);
  const std::vector<float> expected = recovering;
  limiter.Process(recovering.data(), twoSeconds);
  // At 440 Hz a period is about 100 frames, so frame 25 is near the peak of 0.3 and must come out
  // below 0.15.
  EXPECT_LT(std::fabs(recovering[2 * 25]), 0.5f * std::fabs(expected[2 * 25])) << "still held just after";
  const std::size_t tail = recovering.size() - 2 * (kAudioSampleRate / 4);
  // Exact equality means the gain must reach 1 itself, not merely approach it.
  EXPECT_TRUE(std::equal(recovering.begin() + static_cast<std::ptrdiff_t>(tail), recovering.end(),
                         expected.begin() + static_cast<std::ptrdiff_t>(tail)))
      << "within two seconds the gain is back to exactly 1";
  EXPECT_EQ(limiter.gain(), 1.0f);
}

// The round's worst moment in small: many loud one-shots starting on top of one another.
TEST(Limiter, OverlappingLoudOneShotsNeverReachFullScaleInTheMix) {
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  AudioSource& source = world.CreateObject("sfx").AddComponent<AudioSource>();
  const std::vector<float> wave = Sine(0.9f, 220, 6000);
  std::vector<float> mono(6000);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = wave[2 * i];
  const auto hit = AudioClip::FromFloat("hit", 1, mono);
  std::vector<float> out(2 * 256);
  float peak = 0;
  // 60 blocks are 15360 frames; the twelfth hit starts at frame 2816 and ends at 8816, so every
  // hit plays out.
  for (int block = 0; block < 60; ++block) {
    if (block < 12) source.PlayOneShot(hit, 1.0f);  // twelve at once by the twelfth block
    mixer.Mix(out.data(), 256);
    peak = std::max(peak, Peak(out));
  }
  EXPECT_LE(peak, Limiter::kCeiling * 1.0001f);
  EXPECT_GT(peak, 0.8f) << "limited, not silenced";
}

}  // namespace
}  // namespace crumble
