// AI: the tile-seeking brain of a bot. It steers its character only by writing the PlayerController's
// Horizontal and Vertical, as the joystick does for the player.
//
// Every frame (countdown included) it runs the suicide timer and looks for standing hexes in a cone
// in front of it, within searchRadius of its ground point, aiming at a random point in the nearest
// one's collider bounds. From GAME_STARTED on, once per reaction period (searchDelay) it turns its
// latest aim into steering: a bound-conscious bot follows its aim, or heads for the middle of the
// arena while it is airborne with nothing to aim at and at least stoppingDistance away; once its
// suicide timer has run out (below 0) it runs away from the middle. A bot that is not bound-conscious
// keeps its random opening direction until then.
//
// Units: world units, seconds of game time, degrees for searchAngle (the cone's full opening).
// The middle of the arena is the template's arenaMiddle (the arena data's), taken at the bot's own
// height.
// A qualifying hex: a collider on a layer of hexMask, a Hex that is not crumbling, inside the cone
// (strictly less than half the opening from the bot's forward), and a solid collider giving the
// bounds to aim into.
// On the path run (`path` set) a bound-conscious bot keeps to the path instead of its aim (PathGuide),
// keeping stoppingDistance of standing path behind it, each step paced to be done by its next
// decision so that it does not run past a turn: its reaction period decides whether it keeps ahead
// of the crumbling. Its suicide timer still sends it away from the middle, off the path.
// Not here: movement (PlayerController), the profile choice (BotsManager).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/bots/BotProfile.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Shapes.h"

namespace crumble {

class Collider;
class Hex;
class Physics;
class PlayerController;
class Tiles;

class AI : public Component {
 public:
  Handle<PlayerController> controller;  // taken from its own object at start-up
  // Opening directions: the four axes, then the four diagonals.
  std::array<Vec2, 8> directions{Vec2(0, 1),
                                 Vec2(0, -1),
                                 Vec2(1, 0),
                                 Vec2(-1, 0),
                                 Vec2(0.70710678f, 0.70710678f),
                                 Vec2(-0.70710678f, 0.70710678f),
                                 Vec2(0.70710678f, -0.70710678f),
                                 Vec2(-0.70710678f, -0.70710678f)};
  Vec3 directionToMove{0.0f};      // unit vector to the current target point; zero until one is found
  Vec3 hexCenter{0.0f};            // the middle of the arena at the bot's height, refreshed every frame
  Vec2 decidedDir{0.0f};           // x goes to Horizontal, y to Vertical
  Handle<GameObject> closestTile;  // kept when a frame finds nothing

  // ---- template settings
  Handle<GameObject> ground;  // the centre of the hex search, a point at the bot's feet
  float searchAngle = 0;
  float boundSearchRadius = 0;  // kept for the template's sake; nothing reads it
  std::uint32_t hexMask = 0;
  Vec2 arenaMiddle{0.0f};  // world x, z
  Handle<Tiles> path;      // the path run's grid; none on the hexagon arena

  // ---- from the profile (SetProfile), or the template
  float searchDelay = 0;
  float searchRadius = 0;
  float minStoppingDistance = 0;
  float maxStoppingDistance = 0;
  float stoppingDistance = 0;  // drawn at start-up
  bool isBoundConscious = false;
  float minSuicideTime = 0;
  float maxSuicideTime = 0;
  float suicideTimer = 0;  // drawn at start-up; exactly 0 never runs out

  // Called once by the roster, in the frame the bot is made, before its start-up.
  void SetProfile(const BotProfile& profile);
  void InitializeValues();
  // Heard on GAME_STARTED (subscribed at start-up, so a re-enabled brain no longer hears it).
  void OnGameStarted();
  void FindTiles();
  // The tiles the last search found, in query order: each once for each of its colliders found.
  [[nodiscard]] const std::vector<Handle<GameObject>>& safeTiles();
  void HexCenter();
  void MoveToDirection();
  // A uniform point in the box: x, then y, then z drawn.
  [[nodiscard]] static Vec3 RandomPointInBounds(Random& random, const Aabb& bounds);

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  Sequence SearchTilesWithDelay(float delay);
  [[nodiscard]] bool Grounded() const;
  // The steering that keeps to the path run's path (see above), from `position`.
  [[nodiscard]] Vec2 PathStep(const Tiles& grid, Vec3 position);
  // Makes keptTiles_ and keptTileOf_ again for the entries nearby_ holds now.
  void KeepTiles();
  // Makes hitRuns_ again for the answers nearby_ holds now.
  void KeepHits();
  // The world bounds of the tile's solid collider, the area aimed into; false when it has none.
  [[nodiscard]] bool AimBounds(const GameObject& tile, Aabb& bounds);

  Physics* physics_ = nullptr;  // the world's, taken at the first search
  // The cone's half opening (degrees) at the last search, and its cosine.
  float coneHalfAngle_ = std::numeric_limits<float>::quiet_NaN();
  float coneCos_ = 0.0f;
  // Reused from frame to frame, so that the search allocates nothing once warmed up.
  std::vector<Collider*> colliders_;
  // safeTiles(), as last written; stale after a search read from the kept answers (hitRuns_ tell)
  // until it is asked for.
  std::vector<Handle<GameObject>> safeTiles_;
  bool safeStale_ = false;
  std::vector<Handle<GameObject>> safeTail_;  // while safeTiles_ is rewritten, the rest of the old list
  std::vector<Collider*> tileColliders_;
  SphereQueryCache nearby_;  // the floor around the bot, looked at again only as it walks off
  // What the search reads of the tiles of nearby_'s entries, made again when its entries are: each
  // tile once for a run of its colliders, with its Hex (a tile keeps its Hex for life) and its
  // placement as of `version` (read again once its transform has moved).
  struct KeptTile {
    GameObject* object;
    const Hex* hex;
    Vec3 position;
    std::uint64_t version;
    Handle<GameObject> handle;
  };
  std::vector<KeptTile> keptTiles_;
  std::vector<std::uint32_t> keptTileOf_;  // entry -> its tile in keptTiles_
  std::uint64_t keptFills_ = 0;            // nearby_.fills when they were made
  // The runs of nearby_'s entries that meet the ball, as kept tiles: made again when an answer changed
  // (nearby_.answers moved on), so that a frame where none did reads only these. Each tells whether
  // the last search read from the kept answers found its tile.
  struct HitRun {
    std::uint32_t tile;  // in keptTiles_
    std::uint32_t copies;
    bool found;
  };
  std::vector<HitRun> hitRuns_;
  bool foundAny_ = false;             // whether any of them was found
  std::uint64_t keptAnswers_ = 0;     // nearby_.answers when they were made
  std::vector<GameObject*> runners_;  // on the path run, the characters, and where they stand
  std::vector<Vec2> runnerSpots_;
};

}  // namespace crumble
