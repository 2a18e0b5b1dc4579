// GameScene: the builders of the two scenes and of the templates they use, from the checked data.
// This is what an editor would hold: which component sits on which object, with which settings.
//
// The kept singletons (EventManager, AudioManager, AnalyticsManager, StatsAnalytics, SocialAnalytics,
// AdNetworkManager, AdvertisementManager, InterstitialsManager)
// are created first in both scenes, ahead of everything else; in a scene loaded later their copies
// remove themselves. The game scene then holds, in this order: the managers (GameManager with its
// confetti, HexaManager, CharacterMeshManager, CharactersManager with the two player templates),
// the music, the main camera, the water and the arena's tile layers with the middle marker.
#pragma once

#include <memory>
#include <string>

#include "content/GameData.h"
#include "content/Looks.h"
#include "content/SoundBank.h"
#include "platform/engine/Component.h"
#include "platform/engine/World.h"
#include "platform/services/AdMediation.h"

namespace crumble::content {

// Physics layers of the game's objects (the tile-seeking bot searches the tile layer).
inline constexpr int kDefaultLayer = 0;
inline constexpr int kHexLayer = 8;
inline constexpr int kCharacterLayer = 9;

struct BotsData;
struct ProgressionData;
struct SceneryData;
struct PathGridData;

struct SceneContent {
  GameData data;
  std::shared_ptr<const BotsData> bots;                // the roster's profiles, spawn points, names
  std::shared_ptr<const ProgressionData> progression;  // the catalogue and the calendar
  std::shared_ptr<const SceneryData> scenery;          // the hex arena's decoration and bounds
  std::shared_ptr<const PathGridData> pathGrid;        // set when the arena is the path run
  ArenaLooks arena;
  CharacterLooks characters;
  // Where the scenes take their sounds from (SoundBank::Shared): asked when a scene is built, so that
  // setting the game up, and opening the window, go on while the sounds are still being made.
  const SoundBank& (*sounds)() = nullptr;
  AdAccount adAccount;  // the ad adapter's key and units, from the settings
  // The arena this content lays (data/arenas/<name>.json), and whether the command line chose it
  // (then the menu's switch cannot change it).
  std::string arenaName = "hex";
  bool arenaFixed = false;
  bool debug = false;  // the developers' labels show on screen
};

// The templates of the game scene, made once from the content.
struct GameTemplates {
  Template tile;            // one hex tile: Hex, touch volume and solid surface, visible tile child
  Template stickmanPlayer;  // playerPrefab[0]
  Template casualPlayer;    // playerPrefab[1]
  Template bot;             // a bot's body (its brain is added by the roster's template)
  Template nameLabel;       // Name with its arrow and text
  Template splash, landDust, fallTrail;
};

[[nodiscard]] GameTemplates MakeTemplates(const std::shared_ptr<const SceneContent>& content);

void BuildKeptSingletons(World& world, const SceneContent& content);
void BuildFirstScene(World& world, const std::shared_ptr<const SceneContent>& content);
void BuildGameScene(World& world, const std::shared_ptr<const SceneContent>& content);

// How long the first scene's splash shows before the game scene loads, in seconds of game time.
// A whole number of 0.05 s (three frames of 1/60 s), so that the game scene meets the fixed steps
// as it always has, and one seed plays exactly as before.
inline constexpr float kSplashSeconds = 1.5f;

}  // namespace crumble::content
