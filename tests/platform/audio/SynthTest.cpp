/*
 * Renders short sounds into float buffers and checks them by counting zero crossings, reading
 * single samples and taking peaks. Most buffers start empty and are grown by AddTone or AddBuffer
 * to fit what is added. Expected values follow from a rate of 44100 samples per second, so 4410
 * samples are a tenth of a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/Synth.h"

namespace crumble {
namespace {

// Rising zero crossings in [from, to): one per period of a clean waveform.
int RisingCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int n = 0;
  // Starts one past `from` because each sample is compared with the one before it, so a wave that
  // begins on 0 adds no crossing there.
  for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.0f && s[i] >= 0.0f);
  return n;
}

TEST(EnvelopeTest, LevelThroughEachStage) {
  const Envelope env{.attack = 0.1f, .decay = 0.2f, .sustain = 0.5f, .release = 0.4f};
  // The note is held for 1 s. At 0.2 the decay is halfway from 1 to 0.5, giving 0.75; at 1.2 half
  // of the 0.4 s release has gone, giving 0.25.
  const std::pair<float, float> held1[] = {{-0.1f, 0.0f}, {0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f},
                                           {0.2f, 0.75f}, {0.3f, 0.5f}, {0.9f, 0.5f},  {1.2f, 0.25f},
                                           {1.4f, 0.0f},  {2.0f, 0.0f}};
  for (const auto& [t, level] : held1) EXPECT_NEAR(env.At(t, 1.0f), level, 1e-5f) << "t=" << t;
  // Released during the attack: the release starts from the level reached, not from the sustain.
  EXPECT_NEAR(env.At(0.05f, 0.05f), 0.5f, 1e-5f);
  // 0.2 s after the release began, half of its 0.4 s has passed, so 0.5 has fallen to 0.25.
  EXPECT_NEAR(env.At(0.25f, 0.05f), 0.25f, 1e-5f);
}

TEST(SynthTest, SineToneHasItsPitchAndLevel) {
  std::vector<float> buffer;
  // 441 Hz divides 44100 evenly, so the peaks fall on whole samples; the flat envelope leaves only
  // the gain to set the level.
  const Tone tone{.startHz = 441.0f,
                  .seconds = 1.0f,
                  .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f},
                  .gain = 0.5f};
  AddTone(buffer, tone);
  ASSERT_EQ(buffer.size(), 44100u);
  EXPECT_EQ(RisingCrossings(buffer, 0, buffer.size()), 440) << "441 periods, the first starts on 0";
  EXPECT_NEAR(buffer[25], 0.5f, 1e-3f) << "a quarter period of 100 samples in: the peak";
  EXPECT_NEAR(buffer[75], -0.5f, 1e-3f);
}

TEST(SynthTest, ExponentialSweepDoublesItsPitch) {
  std::vector<float> buffer;
  AddTone(buffer, {.wave = Waveform::Square,
                   .startHz = 200.0f,
                   .endHz = 800.0f,
                   .seconds = 1.0f,
                   .envelope = {.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}});
  const int first = RisingCrossings(buffer, 0, 4410);
  // The window is centred on half a second. Four times the pitch in one second means twice in
  // half, so 200 Hz has become 400 Hz, or 40 crossings in a tenth.
  const int middle = RisingCrossings(buffer, 22050 - 2205, 22050 + 2205);
  const int last = RisingCrossings(buffer, 44100 - 4410, 44100);
  EXPECT_NEAR(first, 21, 1);   // about 207 Hz over the first tenth
  EXPECT_NEAR(middle, 40, 1);  // 400 Hz halfway, in equal musical steps
  EXPECT_NEAR(last, 75, 1);    // about 747 Hz over the last tenth
  // A linear sweep is at the plain average halfway, 500 Hz instead of 400.
  EXPECT_FLOAT_EQ(SweepAt(Sweep::Linear, 200.0f, 800.0f, 0.5f, 1.0f), 500.0f);
}

TEST(SynthTest, NoiseIsBoundedAndRepeatsForItsSeed) {
  auto render = [](std::uint32_t seed) {
    std::vector<float> b;
    AddTone(b, {.wave = Waveform::Noise, .startHz = 44100.0f, .seconds = 0.1f, .gain = 1.0f, .seed = seed});
    return b;
  };
  const std::vector<float> a = render(7), again = render(7), other = render(8);
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  float lo = 0, hi = 0;
  for (float x : a) lo = std::min(lo, x), hi = std::max(hi, x);
  EXPECT_GE(lo, -1.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, -0.3f) << "a real hiss, not a constant";
  EXPECT_GT(hi, 0.3f);
}

TEST(SynthTest, MixingPlacesToneAndBufferAtTheirStartAndClipsAreCut) {
  std::vector<float> buffer;
  // Ten samples placed at 1 s end at 44100 + 10, with silence before them, and 0.75 at gain 2
  // gives 1.5.
  AddBuffer(buffer, std::vector<float>(10, 0.75f), 1.0f, 2.0f);
  ASSERT_EQ(buffer.size(), 44110u);
  EXPECT_EQ(buffer[44099], 0.0f);
  EXPECT_EQ(buffer[44100], 1.5f);
  const auto clip = MakeClip("crumble", buffer);
  EXPECT_EQ(clip->name(), "crumble");
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frames(), 44110u);
  EXPECT_NEAR(clip->sample(44100), 1.0f, AudioClip::kScale) << "kept to the nearest 16-bit step";
  // The peak of 1.5 is scaled to 0.5, so every sample is divided by three.
  Normalize(buffer, 0.5f);
  EXPECT_FLOAT_EQ(buffer[44105], 0.5f);
}

TEST(SynthTest, LowPassKeepsALowToneAndDampsAHighOne) {
  auto peakAfterFilter = [](float hz) {
    std::vector<float> b;
    AddTone(b, {.startHz = hz,
                .seconds = 0.2f,
                .envelope = {.attack = 0, .decay = 0, .sustain = 1, .release = 0},
                .gain = 1.0f});
    LowPass(b, 500.0f);
    float peak = 0;
    // Only the second half is measured, to leave out the filter's settling. Even a first-order
    // filter leaves about 500 / 8000 = 0.06 of the high tone.
    for (std::size_t i = b.size() / 2; i < b.size(); ++i) peak = std::max(peak, std::fabs(b[i]));
    return peak;
  };
  EXPECT_GT(peakAfterFilter(100.0f), 0.9f);
  EXPECT_LT(peakAfterFilter(8000.0f), 0.1f);
}

}  // namespace
}  // namespace crumble
