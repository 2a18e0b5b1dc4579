#include "platform/desktop/AudioDevice.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"

namespace crumble::desktop {
namespace {

// Without a device the game plays silent, but sounds still end when they would have: a mixer
// driven by the device would otherwise keep every one-shot alive for ever.
TEST(AudioDeviceTest, SilentPlayStillRunsTheVoicesOut) {
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  AudioSource& source = world.CreateObject("sfx").AddComponent<AudioSource>();
  const auto clip =
      AudioClip::FromFloat("blip", 1, std::vector<float>(kAudioSampleRate / 10, 0.5f));  // 0.1 s
  source.PlayOneShot(clip);
  source.PlayOneShot(clip);  // overlapping, not cut
  AudioDevice silent(false);
  ASSERT_FALSE(silent.open());
  silent.Pump(world, 0.05);
  EXPECT_EQ(mixer.voiceCount(), 2u);
  silent.Pump(world, 0.06);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

// Away from the game its sounds wait: a paused application advances no voice however long it is
// away, and they play out once it is back.
TEST(AudioDeviceTest, APausedApplicationHoldsItsSounds) {
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  AudioSource& source = world.CreateObject("sfx").AddComponent<AudioSource>();
  source.PlayOneShot(AudioClip::FromFloat("blip", 1, std::vector<float>(kAudioSampleRate / 10, 0.5f)));
  AudioDevice silent(false);
  silent.Pump(world, 0.05);
  world.SetApplicationPaused(true);
  for (int i = 0; i < 10; ++i) silent.Pump(world, 0.5);
  EXPECT_TRUE(silent.paused());
  EXPECT_EQ(mixer.voiceCount(), 1u) << "half the blip is still to play";
  world.SetApplicationPaused(false);
  silent.Pump(world, 0.06);
  EXPECT_FALSE(silent.paused());
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

}  // namespace
}  // namespace crumble::desktop
