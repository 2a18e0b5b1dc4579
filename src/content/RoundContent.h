// RoundContent: the round's bots and screens as the game scene holds them: the bot roster with its
// spawn points, profiles, names and bot templates, and the screens of RoundScreens.h, read from
//   bots.json       five profiles (Bronze to Diamond), each with the share of its bots that wander
//                   (BotBrains.h), an optional override, the spawn points and the bot template's
//                   search settings
//   bot-names.txt   one name a line, at least 680, the English names first
// Loading throws DataError (DataReader.h) with the file, the key path and what is wrong.
//
// Units: world units, seconds, degrees (the search cone).
// Call order: LoadBotsData once at start-up; AddRound from the game scene's builder, inside its
// construction scope. The roster is made before the HUD, so on a bot's death the roster counts it
// before the HUD's label reads the count.
// Not here: the characters' bodies (handed in as builders), the arena, the shop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/RoundScreens.h"
#include "game/bots/BotProfile.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace crumble {
class Tiles;
}

namespace crumble {
class BotsManager;
}

namespace crumble::content {

struct BotsData {
  std::vector<BotProfileRef> profiles;  // five, lowest level first
  std::vector<std::string> labels;      // the profiles' labels in the file, for messages and the override
  BotProfileRef setProfileAll;          // one of `profiles`, or none
  std::vector<Vec3> spawnPoints;        // local positions under the roster (at the world origin)
  std::vector<std::string> names;
  float searchAngle = 150;               // degrees, the full opening of the search cone
  Vec3 groundOffset{0.0f, -0.6f, 0.0f};  // the search centre, from the character's centre
  float boundSearchRadius = 0;
};

[[nodiscard]] BotsData LoadBotsData(const std::filesystem::path& dataDir);

struct RosterSettings {
  // One bot template per builder, each drawn at random for every bot. A builder makes a whole
  // character on the root (PlayerController with its characterPack, mover, body, animator, label
  // template); the roster's template then tags it "Bot" and adds the brain and its ground point.
  std::vector<Template::Builder> characterBodies;
  std::uint32_t hexMask = ~0u;  // the layers of the hexes' colliders
  Vec2 arenaMiddle{0.0f};       // world x, z: where the bots head back to and run away from
  Handle<Tiles> path;           // the path run's grid the tile-seeking bots keep to; none elsewhere
  std::shared_ptr<AudioClip> spawnBotSfx;
  Template spawnBotEffect;  // none: no effect
};

// The roster on its own object at the world origin, with its spawn points as children.
BotsManager& AddBotRoster(World& world, const BotsData& data, const RosterSettings& settings);

struct RoundSettings {
  RosterSettings roster;
  ScreenSettings screens;
};

// The roster, then the screens, with the roster's debug label on the screens' canvas.
RoundScreens AddRound(World& world, const BotsData& data, const RoundSettings& settings);

// The round in the game scene as the game ships it: the bot template over the scene's bot body, the
// hexes' layer and the arena data's middle, the scene's sounds, a spawn puff, and the arena's middle
// marker ("ArenaMiddle") as the object hidden when play begins. On the path run the bots keep to
// `path`. Call at the end of the game scene's builder.
RoundScreens AddGameRound(World& world, const SceneContent& content, const GameTemplates& templates,
                          const BotsData& bots, Handle<Tiles> path = {});

}  // namespace crumble::content
