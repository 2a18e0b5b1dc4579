/*
 * Checks the audio mixer in its two modes: pulled for samples like a device, and headless, where
 * voices end with the world's clock. The device tests start sounds on a source, mix a few frames
 * and compare the output value by value, so the clips are short and their levels easy to add up.
 * Successive mixes continue where the last one stopped, which makes the order and length of the
 * pulls part of each test. The headless tests run world frames instead and read the play log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <numeric>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A flat mono clip: the output level then tells which voices are sounding, since their values add.
std::shared_ptr<AudioClip> Constant(const char* name, float value, std::size_t frames) {
  return AudioClip::FromFloat(name, 1, std::vector<float>(frames, value));
}
// Sample i is i / 1000: where a voice stands shows in the output.
std::shared_ptr<AudioClip> Ramp(const char* name, std::size_t frames) {
  // A step of 1/1024 is exactly 32 of the 32768 steps of a 16-bit sample, so the values survive
  // the conversion and can be compared for equality. Up to 1024 frames the ramp stays below 1.
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / 1024.0f;  // 16-bit steps
  return AudioClip::FromFloat(name, 1, std::move(s));
}

// A mixer pulled like a device, with one source.
class DeviceMixTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so world has to stay above the two
  // references taken from it.
  DeviceMixTest()
      : mixer(AudioMixer::Install(world, AudioDrive::Device)),
        source(world.CreateObject("sfx").AddComponent<AudioSource>()) {}
  // The left channel of the next `frames` frames.
  std::vector<float> Left(std::size_t frames) {
    // The mixer writes left and right in turn, two floats for each frame.
    std::vector<float> out(2 * frames);
    mixer.Mix(out.data(), frames);
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      left[i] = out[2 * i];
      EXPECT_EQ(out[2 * i + 1], out[2 * i]) << "mono clips play on both channels";
    }
    return left;
  }
  World world;
  AudioMixer& mixer;
  AudioSource& source;
};

std::vector<float> Repeat(float v, std::size_t n) {
  return std::vector<float>(n, v);
}
std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(DeviceMixTest, OneShotsOverlapWithoutCuttingEachOther) {
  source.PlayOneShot(Constant("crumble", 0.25f, 100));
  EXPECT_EQ(Left(50), Repeat(0.25f, 50));
  source.PlayOneShot(Constant("crumble", 0.125f, 100));
  EXPECT_EQ(Left(50), Repeat(0.375f, 50)) << "the second starts over the first";
  EXPECT_EQ(Left(50), Repeat(0.125f, 50)) << "the first ended on its own, the second plays on";
  // Pulling past the end shows silence, and the finished voices must be gone from the count as
  // well.
  EXPECT_EQ(Left(60), Concat(Repeat(0.0f, 60), {}));
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(DeviceMixTest, PlayAndStopLeaveOneShotsAlone) {
  source.PlayOneShot(Constant("click", 0.25f, 40));
  source.clip = Constant("music", 0.5f, 1000);
  source.Play();
  // The click at 0.25 and the music at 0.5 add up to 0.75.
  EXPECT_EQ(Left(10), Repeat(0.75f, 10));
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  // The click has played 10 of its 40 frames, so exactly 30 are left for this pull.
  EXPECT_EQ(Left(30), Repeat(0.25f, 30));
}

TEST_F(DeviceMixTest, PlayRestartsTheClipFromItsBeginning) {
  source.clip = Ramp("music", 1000);
  source.Play();
  const std::vector<float> first = Left(10);
  // The tenth frame carries sample 9, which proves that the voice moved through the clip.
  EXPECT_EQ(first.back(), 9.0f / 1024.0f);
  source.Play();
  EXPECT_EQ(Left(10), first) << "from the start again, not a second voice on top";
  EXPECT_EQ(mixer.voiceCount(), 1u);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(DeviceMixTest, LoopWrapsWithinAMixAndAClipWithoutLoopEnds) {
  source.clip = AudioClip::FromFloat("beat", 1, {0.125f, 0.25f, 0.375f, 0.5f});
  source.loop = true;
  source.Play();
  // Ten frames over a four-frame clip make two full passes and a half, leaving the voice at its
  // third sample.
  EXPECT_EQ(Left(10),
            (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.125f, 0.25f, 0.375f, 0.5f, 0.125f, 0.25f}));
  EXPECT_TRUE(source.isPlaying());
  source.loop = false;  // read as the clip wraps: this pass is the last
  // The pass under way gives its last two samples, and the rest of the same pull is silence.
  EXPECT_EQ(Left(4), (std::vector<float>{0.375f, 0.5f, 0.0f, 0.0f}));
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(DeviceMixTest, GainsMultiplyAndTheSumIsLimited) {
  struct Case {
    const char* name;
    float listener, sourceVolume, scale;
    bool muted, sourceMuted;
    float sample, expected;
  };
  const Case cases[] = {
      {"Unity", 1, 1, 1, false, false, 0.5f, 0.5f},
      {"AllHalved", 0.5f, 0.5f, 0.5f, false, false, 0.8f, 0.1f},
      {"Muted", 1, 1, 1, true, false, 0.5f, 0.0f},
      {"SourceMuted", 1, 1, 1, false, true, 0.5f, 0.0f},
      {"TwoLoudLimitedHigh", 1, 1, 1, false, false, 0.8f, Limiter::kCeiling},  // 0.8 twice
      {"TwoLoudLimitedLow", 1, 1, 1, false, false, -0.7f, -Limiter::kCeiling},
  };
  for (const Case& c : cases) {
    Left(2 * kAudioSampleRate);  // silence, long enough for the limiter to let go of the case before
    mixer.listenerVolume = c.listener;
    mixer.muted = c.muted;
    source.volume = c.sourceVolume;
    source.mute = c.sourceMuted;
    // The row's name decides whether the clip plays twice, so a renamed row can change what it
    // tests.
    const bool twice = std::string(c.name).starts_with("TwoLoud");
    source.PlayOneShot(Constant("x", c.sample, 8), c.scale);
    if (twice) source.PlayOneShot(Constant("x", c.sample, 8), c.scale);
    const std::vector<float> left = Left(8);
    EXPECT_NEAR(left[0], c.expected, 1e-4f) << c.name;  // the clip's 16-bit step and rounding
    // The clip is as long as the pull, so no voice is left to sound in the next case.
    EXPECT_EQ(mixer.voiceCount(), 0u) << c.name;
  }
}

// The four values are two frames of left and right; the third frame asked for lies past the end
// and is silent on both channels.
TEST_F(DeviceMixTest, StereoClipKeepsItsChannels) {
  source.PlayOneShot(AudioClip::FromFloat("pan", 2, {0.5f, -0.25f, 0.125f, 0.75f}));
  std::vector<float> out(6);
  mixer.Mix(out.data(), 3);
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.25f, 0.125f, 0.75f, 0.0f, 0.0f}));
}

// A sample is multiplied by 32768 and rounded, so 1.0 would give 32768, one more than 16 bits can
// hold, and is held at 32767. The negative end reaches -32768 exactly.
TEST_F(DeviceMixTest, FloatClipsAreRoundedToTheNearest16BitStepAndHeldAtTheEnds) {
  const auto clip = AudioClip::FromFloat("steps", 1, {0.1f, 1.0f, 3.0f, -1.0f, -3.0f, std::nanf("")});
  EXPECT_EQ(clip->samples()[0], 3277) << "0.1 is 3276.8 steps";
  EXPECT_EQ(clip->samples()[1], 32767);
  EXPECT_EQ(clip->samples()[2], 32767);
  EXPECT_EQ(clip->samples()[3], -32768);
  EXPECT_EQ(clip->samples()[4], -32768);
  EXPECT_EQ(clip->samples()[5], -32768) << "not a number is held at an end, never undefined";
}

// Dividing by 32768 turns 16384 into 0.5 and -32768 into exactly -1.
TEST_F(DeviceMixTest, Int16ClipsAreScaledToUnitRange) {
  const std::int16_t pcm[] = {16384, -32768, 0};
  const auto clip = AudioClip::FromInt16("pcm", 1, pcm);
  EXPECT_EQ((std::vector<float>{clip->sample(0), clip->sample(1), clip->sample(2)}),
            (std::vector<float>{0.5f, -1.0f, 0.0f}));
  EXPECT_EQ(clip->frames(), 3u);
}

struct SilencerCase {
  const char* name;
  // A plain function pointer, which the table's lambdas convert to because they capture nothing.
  void (*silence)(World&, AudioSource&);
};

void PrintTo(const SilencerCase& c, std::ostream* os) {
  *os << c.name;
}

class SourceSilencedTest : public ::testing::TestWithParam<SilencerCase> {};

// One voice loops and the other lasts 10000 frames, so neither could end by itself within the 32
// frames mixed. Silence must come from what the case did to the source.
TEST_P(SourceSilencedTest, EndsItsMainVoiceAndItsOneShots) {
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  GameObject& parent = world.CreateObject("AudioManager");
  AudioSource& source = world.CreateObject("sfx", &parent.transform()).AddComponent<AudioSource>();
  source.clip = Constant("music", 0.5f, 10000);
  source.loop = true;
  source.Play();
  source.PlayOneShot(Constant("win", 0.25f, 10000));
  GetParam().silence(world, source);
  std::vector<float> out(64);
  mixer.Mix(out.data(), 32);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SourceSilencedTest,
    ::testing::Values(SilencerCase{"Disabled", [](World&, AudioSource& s) { s.SetEnabled(false); }},
                      SilencerCase{"ParentDeactivated",
                                   [](World&, AudioSource& s) {
                                     // The parent is switched off and not the source's own object,
                                     // so the case covers a source silenced from higher up.
                                     s.transform().parent()->gameObject().SetActive(false);
                                   }},
                      SilencerCase{"Destroyed",
                                   [](World& w, AudioSource& s) {
                                     w.Destroy(s.gameObject());
                                     // A frame runs between the destroy and the mix, so the case
                                     // does not demand silence right after the call.
                                     w.Frame(kFrame);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceMixTest, DisabledSourcePlaysNothingAndSaysSo) {
  LogCapture log;
  source.SetEnabled(false);
  source.clip = Constant("music", 0.5f, 100);
  source.Play();
  source.PlayOneShot(Constant("click", 0.5f, 100));
  EXPECT_EQ(mixer.voiceCount(), 0u);
  // A refused start must leave no trace in the play log either, since tests count sounds there.
  EXPECT_TRUE(mixer.log().empty());
  EXPECT_TRUE(log.Contains("disabled audio source of \"sfx\""));
  // Set while the source is still disabled, so that the enable itself is what starts the clip.
  source.playOnAwake = true;
  source.SetEnabled(true);
  EXPECT_TRUE(source.isPlaying()) << "playOnAwake plays at enable";
}

// ---- headless: voices follow the world's real clock, and the log says what started

class WorldClockTest : public ::testing::Test {
 protected:
  // The sources are pointers because they are created in the body, after the mixer is installed.
  // The music is 22050 frames, half a second at 44100 a second, or 30 world frames.
  WorldClockTest() : mixer(AudioMixer::Install(world)) {
    sfx = &world.CreateObject("AudioManager").AddComponent<AudioSource>();
    music = &world.CreateObject("Music").AddComponent<AudioSource>();
    music->clip = Constant("music", 0.1f, 44100 / 2);  // half a second
    music->volume = 0.6f;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }
  World world;
  AudioMixer& mixer;
  AudioSource* sfx;
  AudioSource* music;
};

TEST_F(WorldClockTest, RecordsEachStartWithItsTimeVolumeAndKind) {
  Run(6);  // 0.1 s
  music->Play();
  sfx->volume = 0.5f;
  const auto countdown = Constant("countdown", 0.2f, 100);
  sfx->PlayOneShot(countdown, 1.0f);
  Run(30);
  sfx->PlayOneShot(countdown, 0.5f);
  sfx->PlayOneShot(Constant("spawn", 0.2f, 100));
  // The entries are read by index below, so a wrong count has to stop the test here.
  ASSERT_EQ(mixer.log().size(), 4u);
  const std::vector<PlayRecord>& log = mixer.log();
  EXPECT_EQ(log[0].source, "Music");
  EXPECT_EQ(log[0].clip, "music");
  EXPECT_FLOAT_EQ(log[0].volume, 0.6f);
  EXPECT_FALSE(log[0].oneShot);
  EXPECT_NEAR(log[0].gameTime, 0.1, 1e-9);
  EXPECT_EQ(log[1].clip, "countdown");
  EXPECT_FLOAT_EQ(log[1].volume, 0.5f);
  EXPECT_TRUE(log[1].oneShot);
  // Six frames and then thirty make 36/60 = 0.6 s of game time.
  EXPECT_NEAR(log[2].gameTime, 0.6, 1e-9);
  EXPECT_FLOAT_EQ(log[2].volume, 0.25f) << "source volume times the one-shot's scale";
  EXPECT_EQ(log[3].clip, "spawn");
  // No frame ran between the two starts, so they share one moment.
  EXPECT_EQ(log[3].realTime, log[2].realTime);
  // With recording off the sound is still requested, but the log must stay at four entries.
  mixer.recording = false;
  sfx->PlayOneShot(countdown);
  EXPECT_EQ(mixer.log().size(), 4u);
}

TEST_F(WorldClockTest, VoicesEndWithRealTimeEvenWhenTheGameIsFrozen) {
  // At scale 0 game time stands still, so a voice tied to it would not end.
  world.SetTimeScale(0.0f);
  music->Play();
  // 29 frames are about 0.483 s, just short of the half-second clip, and the next frame reaches
  // 0.5 s.
  Run(29);
  EXPECT_TRUE(music->isPlaying());
  Run(1);  // half a second of real time
  EXPECT_FALSE(music->isPlaying());
  music->loop = true;
  music->Play();
  // 600 frames are ten seconds, twenty passes of the clip, and it must still be a single voice.
  Run(600);
  EXPECT_TRUE(music->isPlaying()) << "a looping voice never ends";
  EXPECT_EQ(mixer.voiceCount(), 1u);
}

}  // namespace
}  // namespace crumble
