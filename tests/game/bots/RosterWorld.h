// A game scene for the roster's tests: the kept bus and sound player (recording mixer), GameManager
// and CharactersManager on an in-memory store, the HUD's bots-left label, and the roster as the
// content makes it, over bots whose body is a PlayerController with a name label template (no
// mover: they hang where they are spawned).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/RoundContent.h"
#include "game/arena/CharactersManager.h"
#include "game/arena/Name.h"
#include "game/arena/PlayerController.h"
#include "game/bots/AI.h"
#include "game/bots/BotsManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/WorldLabel.h"

namespace crumble::testing {

inline constexpr double kFrame = 1.0 / 60.0;

// Counts the events a round ends with.
class EndProbe : public Component {
 public:
  void OnEnable() override { EventManager::Subscribe(EventKind::ON_WIN, *this, &EndProbe::Won); }
  void OnDisable() override { EventManager::Unsubscribe(EventKind::ON_WIN, *this, &EndProbe::Won); }
  void Won() { ++wins; }
  int wins = 0;
};

// Five profiles told apart by their search radius (1 to 5), with a reaction period of 0.2 s.
inline content::BotsData FiveProfiles(int spawnPoints) {
  content::BotsData d;
  for (int i = 0; i < 5; ++i) {
    BotProfile p;
    p.minSearchDelay = p.maxSearchDelay = 0.2f;
    p.searchRadius = static_cast<float>(i + 1);
    p.boundConsiousness = true;
    d.profiles.push_back(std::make_shared<const BotProfile>(p));
    d.labels.push_back("p" + std::to_string(i));
  }
  for (int i = 0; i < spawnPoints; ++i) d.spawnPoints.emplace_back(static_cast<float>(i), 9.0f, 2.0f);
  // Appended rather than "n" + text: GCC 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string.
  for (int i = 0; i < 700; ++i) d.names.push_back(std::string("n").append(std::to_string(i)));
  return d;
}

class RosterWorld {
 public:
  RosterWorld(content::BotsData botsData, int rankPoints = 0) : data(std::move(botsData)) {
    prefs.SetInt("Rank", rankPoints);
    Tweens::Install(world);
    mixer = &AudioMixer::Install(world);
    world.SetService<PrefsStore>(&prefs);
    GameObject& kept = world.CreateObject("Kept");
    kept.AddComponent<EventManager>();
    AudioSource& source = kept.AddComponent<AudioSource>();
    kept.AddComponent<AudioManager>().sfxSource = HandleOf(source);
    world.RegisterScene(1, [this](World& w) { Build(w); });
    world.LoadSceneNow(1);
    world.Frame(kFrame);
  }

  void RunUntil(double seconds) {
    while (world.time().timeSinceLevelLoad() + 1e-9 < seconds) world.Frame(kFrame);
  }
  void Run(double seconds) { RunUntil(world.time().timeSinceLevelLoad() + seconds); }
  void Raise(EventKind kind) { EventManager::Instance->TriggerEvent(kind); }
  [[nodiscard]] GameManager& game() const { return *GameManager::Instance; }
  [[nodiscard]] BotsManager& roster() const { return *BotsManager::Instance; }
  [[nodiscard]] std::vector<AI*> Bots() const {
    std::vector<AI*> bots;
    world.FindObjectsOfType(bots);
    return bots;
  }
  [[nodiscard]] int Played(const std::string& clip) const {
    int n = 0;
    for (const PlayRecord& r : mixer->log()) n += r.clip == clip;
    return n;
  }
  // The text of the bot's label, or "" when it has none.
  [[nodiscard]] static std::string LabelOf(const AI& bot) {
    const Name* name = bot.gameObject().GetComponentInChildren<Name>();
    const WorldLabel* text = name ? name->nameText.get() : nullptr;
    return text ? text->text : std::string();
  }

  content::BotsData data;
  std::shared_ptr<AudioClip> spawnSfx = AudioClip::FromFloat("spawn", 1, std::vector<float>(441, 0.0f));
  MemoryPrefsStore prefs;
  World world{11};
  World::Scope current_{world};  // the tests call the game between frames too
  AudioMixer* mixer = nullptr;
  EndProbe* ends = nullptr;
  Text* debugLabel = nullptr;

 private:
  void Build(World& w) {
    w.CreateObject("GameManager").AddComponent<GameManager>();
    auto& characters = w.CreateObject("CharactersManager").AddComponent<CharactersManager>();
    const Template player("Player", [](GameObject& root) { root.SetTag("Player"); });
    characters.playerPrefab = {player, player};
    const Template label("Name", [](GameObject& root) {
      root.SetTag("Name");
      root.world().CreateObject("nameText", &root.transform()).AddComponent<WorldLabel>();
      root.AddComponent<Name>();
    });
    content::RoundSettings settings;
    settings.roster.characterBodies.push_back(
        [label](GameObject& root) { root.AddComponent<PlayerController>().namePrefab = label; });
    settings.roster.spawnBotSfx = spawnSfx;
    settings.roster.spawnBotEffect = Template("spawnBotEffect", [](GameObject&) {});
    content::RoundScreens screens = content::AddRound(w, data, settings);
    debugLabel = screens.debugTxt;
    ends = &w.CreateObject("EndProbe").AddComponent<EndProbe>();
  }
};

}  // namespace crumble::testing
