// A game scene for the screens' tests: the kept bus and sound player (with a recording mixer), a
// GameManager on an in-memory store, a bot roster without spawn points, and the round's screens as
// the content builds them. Scene 1 is this scene, so Continue's reload really replaces it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/RoundScreens.h"
#include "game/bots/BotsManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/progression/DailyRewards.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiQuery.h"
#include "support/UiLookup.h"

namespace crumble::testing {

inline constexpr double kFrame = 1.0 / 60.0;

class ScreensWorld : public UiLookup<ScreensWorld> {
 public:
  // `bots`: spawn points of the roster, whose bots are bare objects (enough for the label to count).
  explicit ScreensWorld(MemoryPrefsStore store = {}, int bots = 0) : prefs(std::move(store)), bots_(bots) {
    Tweens::Install(world);
    mixer = &AudioMixer::Install(world);
    world.SetService<PrefsStore>(&prefs);
    GameObject& kept = world.CreateObject("Kept");
    kept.AddComponent<EventManager>();
    AudioSource& source = kept.AddComponent<AudioSource>();
    kept.AddComponent<AudioManager>().sfxSource = HandleOf(source);
    world.RegisterScene(1, [this](World& w) { Build(w); });
    world.LoadSceneNow(1);
  }

  // Runs frames until `seconds` of game time have passed since the scene was loaded.
  void RunUntil(double seconds) {
    while (world.time().timeSinceLevelLoad() + 1e-9 < seconds) world.Frame(kFrame);
  }
  void Run(double seconds) { RunUntil(world.time().timeSinceLevelLoad() + seconds); }

  void Raise(EventKind kind) { EventManager::Instance->TriggerEvent(kind); }
  [[nodiscard]] GameManager& game() const { return *GameManager::Instance; }

  // How many times a clip of this name started playing.
  [[nodiscard]] int Played(const std::string& clip) const {
    int n = 0;
    for (const PlayRecord& r : mixer->log()) n += r.clip == clip;
    return n;
  }

  std::shared_ptr<AudioClip> click = AudioClip::FromFloat("click", 1, std::vector<float>(441, 0.0f));
  std::shared_ptr<AudioClip> beep = AudioClip::FromFloat("countdown", 1, std::vector<float>(441, 0.0f));
  MemoryPrefsStore prefs;
  World world{3};
  World::Scope current_{world};  // the tests call the game between frames too
  AudioMixer* mixer = nullptr;
  content::RoundScreens screens;
  int loads = 0;

 private:
  void Build(World& w) {
    ++loads;
    w.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& rosterObject = w.CreateObject("BotsManager");
    BotsManager& roster = rosterObject.AddComponent<BotsManager>();
    roster.botPrefabs.push_back(Template("bot", [](GameObject& bot) { bot.SetTag("Bot"); }));
    for (int i = 0; i < bots_; ++i)
      roster.botsSpawnPos.push_back(w.CreateObject("spawn", &rosterObject.transform()).handle());
    content::ScreenSettings settings;
    settings.sounds.button = click;
    settings.sounds.countdown = beep;
    settings.startHexa = w.CreateObject("startHexa").handle();
    screens = content::AddRoundScreens(w, settings);
    // A calendar that only answers whether a reward can be claimed: disabled, so it never works it out.
    GameObject& calendar = w.CreateObject("DailyRewards");
    calendar.AddComponent<DailyRewards>().SetEnabled(false);
  }

 public:
 private:
  int bots_ = 0;
};

}  // namespace crumble::testing
