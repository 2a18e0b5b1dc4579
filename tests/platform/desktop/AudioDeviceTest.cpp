#include "platform/desktop/AudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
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
  AudioDevice silent(AudioStart::Silent);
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
  AudioDevice silent(AudioStart::Silent);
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

// A device opened after the window's first frame loses nothing of what that frame played: until it
// is opened the voices wait, however much time passes; then they run as on any device.
TEST(AudioDeviceTest, ADeviceOpenedLaterHoldsItsSoundsUntilThen) {
  // So that opening it ends silent, as on a machine without a sound card; put back for other tests.
  const char* driver = SDL_getenv("SDL_AUDIODRIVER");
  const std::string before = driver ? driver : "";
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  World world;
  AudioMixer& mixer = AudioMixer::Install(world, AudioDrive::Device);
  AudioSource& source = world.CreateObject("sfx").AddComponent<AudioSource>();
  source.PlayOneShot(AudioClip::FromFloat("blip", 1, std::vector<float>(kAudioSampleRate / 10, 0.5f)));
  AudioDevice later(AudioStart::OnOpen);
  for (int i = 0; i < 10; ++i) later.Pump(world, 0.5);
  EXPECT_EQ(mixer.voiceCount(), 1u) << "the blip waits for the device";
  later.Open();
  EXPECT_FALSE(later.open());
  later.Pump(world, 0.05);
  EXPECT_EQ(mixer.voiceCount(), 1u);
  later.Pump(world, 0.06);
  EXPECT_EQ(mixer.voiceCount(), 0u);
  later.Open();  // once only: a second call changes nothing
  EXPECT_FALSE(later.open());
  SDL_setenv("SDL_AUDIODRIVER", before.c_str(), 1);
}

}  // namespace
}  // namespace crumble::desktop
