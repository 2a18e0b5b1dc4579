// GameData: the game's settings as read from data/ and checked: the arena layout, the tuning of
// characters and camera, and the character looks. Loading throws DataError (DataReader.h) with the
// file, the key path and what is wrong; nothing is built from a file that did not pass.
//
// Units: world units and seconds; colours linear RGBA 0..1. Files:
//   arenas/<name>.json   tile size, layers, middle, player spawn, water, tile look
//   tuning.json          fixed step, controller values, mover capsule, camera, name labels
//   looks.json           HyperCasual looks (zombie at 11), stickman colours, character materials
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble::content {

struct ArenaData {
  struct Layer {
    float top = 0;  // height of the walking surface
    int rings = 0;  // rings of tiles around the middle tile: 3·r·(r+1)+1 tiles
  };
  struct Variant {
    std::string name;
    float bevel = 0;
    float chamfer = 0;
  };
  float tileRadius = 0.7f;  // centre to corner
  float tileThickness = 0.35f;
  float triggerHeight = 0.3f;  // how far the touch volume reaches above the surface
  float tileGap = 0.02f;       // drawn gap between neighbours (the colliders close it)
  float modelScale = 40;       // world units per unit of the tile model (the tile object's scale)
  Vec2 middle{0.0f};           // x, z
  Vec3 playerSpawn{0.0f};
  std::vector<Layer> layers;  // top layer first
  float waterY = -6;
  float waterSize = 400;
  Vec4 yellow{1.0f}, white{1.0f}, water{1.0f};
  std::vector<Variant> variants;  // four bevel variants

  [[nodiscard]] int TilesPerLayer(std::size_t layer) const noexcept {
    const int r = layers[layer].rings;
    return 3 * r * (r + 1) + 1;
  }
};

// The tile positions of one layer (x, z), middle tile first, then ring by ring.
[[nodiscard]] std::vector<Vec2> LayerTilePositions(const ArenaData& arena, std::size_t layer);

struct TuningData {
  float fixedDeltaTime = 0.02f;
  float speed = 200, gravity = 1500, jumpValue = 100, jumpDuration = 0.5f;
  float moverHeight = 1.2f, moverRadius = 0.3f, skinWidth = 0.08f, stepOffset = 0.3f, slopeLimit = 45;
  Vec3 cameraOffset{-0.56f, 4.38f, -11.89f};
  float fieldOfView = 40;
  Vec4 background{0.6f, 0.85f, 0.96f, 1.0f};
  Vec3 playerLabelPosition{0.0f, 1.15f, 0.0f};
  float labelFontSize = 0.42f;
  float labelMaxScreenHeight = 0.0f;  // a share of the screen's height; 0: no cap
  Vec4 labelText{1.0f}, labelBlue{0.16f, 0.47f, 1.0f, 1.0f}, labelPink{1.0f, 0.31f, 0.64f, 1.0f};
};

struct LooksData {
  struct Look {
    std::string name;
    int hat = 0;                 // 0 none, else the hat or mask it wears (Figures.h)
    std::optional<Vec4> accent;  // its legs and hat; unset: its clothing darkened
  };
  struct Colour {
    std::string name;
    Vec4 color{1.0f};
  };
  int zombieIndex = 11;
  Vec4 base{1.0f}, skin{1.0f}, zombieSkin{1.0f}, arrow{1.0f};
  Vec4 markerBand{1.0f}, markerRim{0.0f, 0.0f, 0.0f, 1.0f};  // the ring at the player's feet
  std::vector<Look> hyperCasual;
  std::string stickmanMesh = "stickman";
  std::vector<Colour> stickman;  // white, red, green, orange
  std::string defaultSkin = "stickman_white";
};

struct GameData {
  ArenaData arena;
  TuningData tuning;
  LooksData looks;
};

[[nodiscard]] ArenaData LoadArena(const std::filesystem::path& dataDir, const std::string& arenaName);
[[nodiscard]] TuningData LoadTuning(const std::filesystem::path& dataDir);
[[nodiscard]] LooksData LoadLooks(const std::filesystem::path& dataDir);
// Every file the game scene needs, read and checked.
[[nodiscard]] GameData LoadGameData(const std::filesystem::path& dataDir, const std::string& arenaName);

}  // namespace crumble::content
