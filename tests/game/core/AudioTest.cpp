/*
 * Plays effects and music through the loaded game and reads the mixer's log and voice count to see
 * what was really started. Calls go from AudioManager, or from a GAME_STARTED event, to the mixer,
 * and the stored sound switch decides whether they get there. The playback tests run a frame
 * before clearing the log, so entries left by loading do not count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

struct SoundTest : testing::GameFixture {
  std::shared_ptr<AudioClip> Beep(const char* name) {
    std::vector<float> b;
    AddTone(b, {.seconds = 0.3f});
    return MakeClip(name, std::move(b));
  }
  AudioSource& sfx() const { return *AudioManager::Instance->sfxSource; }
};

TEST_F(SoundTest, WithSoundOffNothingPlaysAndTheVolumeStays) {
  // A stored 1 turns sound off; the key reads the opposite way to its name.
  prefs().SetInt("SoundsOn", 1);
  Load();
  Frames(1);
  // Differs from the 1.0 passed below, so a volume written while sound is off would show.
  sfx().volume = 0.25f;
  mixer().ClearLog();
  AudioManager::Instance->PlaySfx(Beep("a"), 1.0f);
  EXPECT_TRUE(mixer().log().empty());
  EXPECT_FLOAT_EQ(sfx().volume, 0.25f);
  GameManager::Instance->ToggleSound();
  AudioManager::Instance->PlaySfx(Beep("a"), 0.5f);
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"a"}) << "the switch is read at each call";
  EXPECT_FLOAT_EQ(sfx().volume, 0.5f);
}

TEST_F(SoundTest, TwoEffectsInOneFrameBothPlayOverlapped) {
  Load();
  Frames(1);
  mixer().ClearLog();
  AudioManager::Instance->PlaySfx(Beep("a"));
  AudioManager::Instance->PlaySfx(Beep("b"));
  // No frame runs between the two calls, so neither voice has had time to end.
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(mixer().voiceCount(), 2u);
}

TEST_F(SoundTest, MusicStartsWithPlayOnlyWhenSoundIsOnThen) {
  Load();
  Frames(1);
  mixer().ClearLog();
  GameManager::Instance->ToggleSound();  // off
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  EXPECT_TRUE(mixer().log().empty());
  GameManager::Instance->ToggleSound();  // on again, but play has begun
  Frames(10);
  const std::vector<std::string> played = PlayedClips();  // the player, free to move, crumbles its tile
  // Searches for the one clip because other effects may play in these ten frames.
  EXPECT_EQ(std::find(played.begin(), played.end(), "music"), played.end());
  mixer().ClearLog();

  world.LoadScene(1);  // the next round
  Frames(2);
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"music"});
  EXPECT_FALSE(mixer().log().front().oneShot);
}

TEST_F(SoundTest, TheKeptSoundPlayerSurvivesReloadsAndItsCopiesGo) {
  Load();
  AudioManager* first = AudioManager::Instance.get();
  Frames(1);
  world.LoadScene(1);
  Frames(1);
  EXPECT_EQ(AudioManager::Instance.get(), first);
  std::vector<AudioManager*> all;
  world.FindObjectsOfType(all);
  EXPECT_EQ(all, std::vector<AudioManager*>{first});
}

}  // namespace
}  // namespace crumble
