// CharactersManager: creates the player's character when the game scene starts, from one of two
// templates chosen by the player's current look, and replaces it when the shop picks another look;
// it also turns the trophy points into the trophy level the bot roster reads. One per game scene.
//
// Store keys: reads "currentSkinName" (written only by SetupSkin; defaultSkinName when missing) and
// "Rank" (trophy points, written by GameManager).
#pragma once

#include <array>
#include <string>

#include "game/arena/Constants.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace crumble {

class CharactersManager : public Component {
 public:
  static inline WorldInstance<CharactersManager> Instance;
  static constexpr Vec3 kPlayerSpawn{8.72f, 9.63f, 3.02f};

  // ---- settings
  std::array<Template, 2> playerPrefab;  // [0] the stickman player, [1] the other family's player
  std::string defaultSkinName = "stickman_white";
  Vec3 spawnPosition = kPlayerSpawn;

  std::string currentSkinName;
  Ranks rank = Ranks::Bronze;

  // Called by the shop with the picked skin's mesh name. Stores the look and replaces the player's character
  // (the old one goes at the end of the frame).
  void SetupSkin(const std::string& meshName);
  // rank = trophy points div 7, capped at Diamond.
  void GetPlayerRank();
  void SpawnPlayer();

  void Awake() override { Instance = HandleOf(this); }
  void OnEnable() override { GetPlayerRank(); }
  void Start() override;
};

}  // namespace crumble
