// A game scene for the progression tests: the kept bus and sound player, a GameManager on an
// in-memory store, a CharactersManager whose player is a bare tagged object, the main camera, a
// fixed clock, and the shop and calendar as the content builds them. Scene 1 is this scene, so each
// Load() is a fresh scene load on the same store, as after a round.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/ProgressionContent.h"
#include "content/RoundScreens.h"
#include "game/arena/CharactersManager.h"
#include "game/core/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/progression/SkinsPanel.h"
#include "game/progression/SkinsPanelHorizontal.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/services/Clock.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "support/UiLookup.h"

namespace crumble::testing {

inline constexpr double kFrame = 1.0 / 60.0;

// 2026-12-23T12:00:00Z
inline UtcTime Moment(std::chrono::seconds sinceFirst = std::chrono::seconds(0)) {
  return *ParseUtc("2026-12-23T12:00:00Z") + sinceFirst;
}

// A catalogue of `count` skins named look0, look1, ...: rarities Uncommon, Rare, Epic in turn, cost
// 100 × (i + 1), none owned.
inline std::vector<Skin> TestSkins(int count) {
  std::vector<Skin> out;
  for (int i = 0; i < count; ++i) {
    Skin s;
    s.meshName = "look" + std::to_string(i);
    s.Sprite = SpriteRef{"skin_" + s.meshName};
    s.Cost = 100 * (i + 1);
    s.Type = static_cast<SkinType>(i % 3);
    out.push_back(s);
  }
  return out;
}

class ProgressionWorld : public UiLookup<ProgressionWorld> {
 public:
  // `withMenu`: the round's screens too, with the shop and the calendar on their canvas.
  explicit ProgressionWorld(content::ShopLayout layout = content::ShopLayout::Horizontal, int skins = 13,
                            bool withMenu = false)
      : withMenu_(withMenu) {
    data.shopLayout = layout;
    data.skins = TestSkins(skins);
    data.days = DailyRewards::StandardGifts();
    Tweens::Install(world);
    AudioMixer::Install(world);
    world.SetService<PrefsStore>(&prefs);
    world.SetService<Clock>(&clock);
    GameObject& kept = world.CreateObject("Kept");
    kept.AddComponent<EventManager>();
    AudioSource& source = kept.AddComponent<AudioSource>();
    kept.AddComponent<AudioManager>().sfxSource = HandleOf(source);
    world.RegisterScene(1, [this](World& w) { Build(w); });
  }
  ~ProgressionWorld() { world.Shutdown(); }

  // A fresh load of the scene at `now`, run until every component has started.
  void Load(UtcTime now = Moment()) {
    clock.Set(now);
    world.LoadSceneNow(1);
    world.Frame(kFrame);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) world.Frame(kFrame);
  }

  void Raise(EventKind kind) { EventManager::Instance->TriggerEvent(kind); }
  [[nodiscard]] std::int32_t Money() const { return GameManager::Instance->Money(); }
  [[nodiscard]] std::string Equipped() const { return prefs.GetString("currentSkinName"); }
  [[nodiscard]] float FieldOfView() const { return world.FindObjectOfType<Camera>()->fieldOfView; }

  content::ProgressionData data;
  MemoryPrefsStore prefs;
  FixedClock clock{Moment()};
  World world{7};
  World::Scope current_{world};  // the tests call the game between frames too
  content::ProgressionScreens screens;

 private:
  void Build(World& w) {
    w.CreateObject("GameManager").AddComponent<GameManager>();
    auto& characters = w.CreateObject("CharactersManager").AddComponent<CharactersManager>();
    const Template player("Player", [](GameObject& p) { p.SetTag("Player"); });
    characters.playerPrefab = {player, player};
    GameObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().fieldOfView = 40.0f;
    GameObject* canvas = nullptr;
    if (withMenu_) {
      canvas = content::AddRoundScreens(w, {}).canvas;
    } else {
      canvas = &w.CreateObject("Canvas");
      canvas->AddComponent<Canvas>();
    }
    screens = content::AddProgressionScreens(w, *canvas, data, {});
  }
  bool withMenu_ = false;
};

}  // namespace crumble::testing
