// SceneryContent: the hexagon arena's decoration, the "BotsBound" ring at its edge and the win panel's
// crown, built from data/scenery.json (checked by ReadScenery; a bad file throws DataError naming the
// key path).
//
//   fans      a white frame holding a fan (Frame_fans) that faces the way given
//   coins     floating coins turning about the vertical (Cash_Spin)
//   signs     boards bobbing up and down (Side_sign_Anim)
//   floaters  a gem that spins while its holder bobs (AnimateObject)
//   terrain   low islands in a ring around the water, one shared material whose colour texture is
//             drawn here and picked at start (Terrain_ColorRandomizer)
//   bounds    six trigger volumes tagged "BotsBound" along the sides of the layers' hexagon, over the
//             outermost ring of tiles, which turn the wandering bots back before they step off
//   crown     the crown's animation length and its sparkle (Crown)
// Units: world units, degrees, game seconds. Meshes are the renderer's procedural shapes.
// Not here: the arena's tiles (GameScene), the win panel itself (RoundScreens).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "game/arena/TexturedMaterial.h"
#include "platform/engine/Math.h"

namespace crumble {
class GameObject;
class Terrain_ColorRandomizer;
class World;
}  // namespace crumble

namespace crumble::content {

struct SceneryData {
  struct Fan {
    Vec3 position{0.0f};
    float facing = 0;  // degrees about the vertical
    float size = 3;    // blade tip to tip
  };
  struct Coin {
    Vec3 position{0.0f};
    float radius = 0.6f;
  };
  struct Sign {
    Vec3 position{0.0f};  // its y is replaced by the bobbing
    float facing = 0;
    float height = 10, yCenter = 0, speed = 0.2f;
    Vec2 size{3.0f, 1.5f};
  };
  struct Floater {
    Vec3 position{0.0f};
    float rotateSpeed = 0, moveSpeed = 0, range = 0, size = 1;
  };
  struct TerrainVariant {
    std::string name;
    std::vector<Vec4> colors;  // 1 to 4 tones, drawn as facets
  };
  struct Terrain {
    float y = -6.5f;
    float ringRadius = 46;
    int pieces = 14;
    float pieceRadius = 13, pieceHeight = 3;
    int textureSize = 16;
    std::vector<TerrainVariant> variants;
  };
  struct Bounds {
    float margin = 0.35f;  // the ring's corners beyond the outermost corner tiles' centres
    float bottom = -3, top = 14, thickness = 0.6f;
  };

  Vec4 frame{1.0f}, fan{1.0f}, hub{1.0f}, coin{1.0f}, sign{1.0f}, signStripe{1.0f}, floater{1.0f};
  std::vector<Fan> fans;
  std::vector<Coin> coins;
  std::vector<Sign> signs;
  std::vector<Floater> floaters;
  Terrain terrain;
  Bounds bounds;
  float crownSeconds = 0.8f;
  float sparkleSeconds = 1.2f;
};

[[nodiscard]] SceneryData ReadScenery(const DataNode& root);
// Reads and checks data/scenery.json.
[[nodiscard]] SceneryData LoadScenery(const std::filesystem::path& dataDir);

// One texture per variant: textureSize² RGBA pixels of low-poly facets in the variant's tones.
[[nodiscard]] std::vector<TextureRef> DrawTerrainTextures(const SceneryData::Terrain& terrain);

struct Scenery {
  GameObject* root = nullptr;                  // "Scenery", every decoration below it
  Terrain_ColorRandomizer* terrain = nullptr;  // on the "Terrain" object
  TexturedMaterialRef terrainMaterial;         // shared by every island
};

// Builds the decoration as one root object of the current scene; `arena` places it.
Scenery BuildScenery(World& world, const SceneryData& data, const ArenaData& arena);

// The distance from the arena's middle to the corners of the "BotsBound" hexagon.
[[nodiscard]] float BoundsRadius(const SceneryData::Bounds& bounds, const ArenaData& arena);
// Builds "BotsBounds": six upright trigger boxes tagged "BotsBound", one along each side of a hexagon
// around the arena's middle that follows the layers' outline, from `bottom` to `top` in world y. A
// wandering bot meets one while it still stands on the outermost tiles. Where two sides meet, a bot
// may touch both at once and turn twice; a simple brain, it then runs on and falls.
GameObject& BuildBotsBounds(World& world, const SceneryData& data, const ArenaData& arena);

// Puts the Crown on the win panel's crown object (which carries the Animator the panel fires
// "isWin" on), with its sparkle effect.
void DressCrown(GameObject& crownAnim, const SceneryData& data);

}  // namespace crumble::content
