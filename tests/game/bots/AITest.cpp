#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "game/arena/Hex.h"
#include "game/arena/PlayerController.h"
#include "game/bots/AI.h"
#include "game/core/EventManager.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/HexCollider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kHexLayer = 8;
// The arena's middle as the bot's template hands it over: away from the world origin and from the
// shipped arena's, so a brain that heads anywhere else is caught.
const Vec3 kMiddle{-3.5f, 9.0f, 12.25f};

// A floor of loose hexes and one bot brain, made the way the roster makes a bot: the profile is
// handed over in the frame the bot is created, before its start-up.
struct BrainWorld {
  BrainWorld() {
    Tweens::Install(world);
    world.CreateObject("EventManager").AddComponent<EventManager>();
  }

  GameObject& AddHex(Vec3 position) {
    GameObject& tile = world.CreateObject("hex" + std::to_string(hexes.size()));
    tile.SetLayer(kHexLayer);
    tile.transform().SetPosition(position);
    tile.AddComponent<Hex>();
    HexCollider& solid = tile.AddComponent<HexCollider>();
    solid.SetRadius(0.7f);
    solid.SetHeight(0.35f);
    hexes.push_back(&tile);
    return tile;
  }

  // `mover`: the bot gets a character mover (so it can stand), else it only floats.
  AI& AddBot(Vec3 position, const BotProfile& profile, float searchAngle = 150.0f, bool mover = false) {
    World::ConstructionScope scope(world);
    GameObject& bot = world.CreateObject("bot");
    bot.SetTag("Bot");
    bot.transform().SetPosition(position);
    if (mover) {
      CharacterController& cc = bot.AddComponent<CharacterController>();
      cc.SetHeight(1.2f);
      cc.SetRadius(0.3f);
    }
    bot.AddComponent<PlayerController>();
    GameObject& ground = world.CreateObject("ground", &bot.transform());
    ground.transform().SetLocalPosition(Vec3(0.0f, -0.6f, 0.0f));
    AI& brain = bot.AddComponent<AI>();
    brain.ground = ground.handle();
    brain.searchAngle = searchAngle;
    brain.hexMask = 1u << kHexLayer;
    brain.arenaMiddle = Vec2(kMiddle.x, kMiddle.z);
    brain.SetProfile(profile);
    return brain;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  void StartPlay() { EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED); }
  static Vec2 Inputs(const AI& brain) {
    const PlayerController& c = *brain.gameObject().GetComponent<PlayerController>();
    return {c.Horizontal, c.Vertical};
  }

  World world{5};
  World::Scope current_{world};  // the tests call the game between frames too
  std::vector<GameObject*> hexes;
};

BotProfile Profile(bool boundConscious, float suicide, float stopping = 2.0f, float radius = 3.0f) {
  BotProfile p;
  p.minSearchDelay = p.maxSearchDelay = 0.25f;
  p.searchRadius = radius;
  p.minStoppingDistance = p.maxStoppingDistance = stopping;
  p.boundConsiousness = boundConscious;
  p.minSuicideTime = p.maxSuicideTime = suicide;
  return p;
}

Vec2 Flat(Vec3 v) {
  return glm::normalize(Vec2(v.x, v.z));
}

bool IsOpeningDirection(const AI& brain, Vec2 d) {
  return std::any_of(brain.directions.begin(), brain.directions.end(),
                     [d](Vec2 o) { return glm::distance(o, d) < 1e-6f; });
}

void ExpectNear(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

// ============================================================================ suicide timer

TEST(BrainSuicide, BothBoundsZeroNeverRunOutAndTheBotNeverTurnsAway) {
  BrainWorld w;
  const Vec3 start = kMiddle + Vec3(-4.0f, 0.0f, 0.0f);
  AI& brain = w.AddBot(start, Profile(false, 0.0f));
  w.Run(0.5);
  w.StartPlay();
  const Vec2 opening = brain.decidedDir;
  w.Run(30.0);
  EXPECT_EQ(brain.suicideTimer, 0.0f) << "exactly 0, never counted down";
  ExpectNear(BrainWorld::Inputs(brain), opening, "still the opening direction");
}

TEST(BrainSuicide, ATimerRunOutBeforePlaySendsTheFirstDecisionAwayFromTheMiddle) {
  BrainWorld w;
  const Vec3 start = kMiddle + Vec3(-3.0f, 0.0f, 4.0f);
  w.AddHex(start + Vec3(0.0f, -0.8f, 1.2f));  // something to aim at, which the timer overrides
  AI& brain = w.AddBot(start, Profile(true, 1.0f));
  w.Run(1.5);
  ASSERT_LT(brain.suicideTimer, 0.0f);
  w.StartPlay();  // the first decision runs inside the raise
  ExpectNear(BrainWorld::Inputs(brain), Flat(start - kMiddle), "away from the middle");
}

TEST(BrainSuicide, ABotThatIsNotBoundConsciousKeepsItsOpeningDirectionUntilItsTimerRunsOut) {
  BrainWorld w;
  const Vec3 start = kMiddle + Vec3(2.0f, 0.0f, -3.0f);
  for (int i = -2; i <= 2; ++i) w.AddHex(start + Vec3(1.2f * i, -0.8f, 1.2f));
  AI& brain = w.AddBot(start, Profile(false, 3.0f));
  w.Run(0.5);
  w.StartPlay();
  const Vec2 opening = BrainWorld::Inputs(brain);
  EXPECT_TRUE(IsOpeningDirection(brain, opening));
  w.Run(2.0);
  ASSERT_GT(brain.suicideTimer, 0.0f);
  EXPECT_NE(brain.closestTile, nullptr) << "it still looks";
  ExpectNear(BrainWorld::Inputs(brain), opening, "but does not steer by what it sees");
  w.Run(1.0);
  ASSERT_LT(brain.suicideTimer, 0.0f);
  ExpectNear(BrainWorld::Inputs(brain), Flat(start - kMiddle), "then runs away from the middle");
}

// ============================================================================ no target

TEST(BrainNoTarget, ABotStandingOnTheFloorWithNothingFoundStandsStill) {
  BrainWorld w;
  const Vec3 start = kMiddle + Vec3(-5.0f, 0.0f, 0.0f);
  GameObject& floor = w.world.CreateObject("floor");  // a floor that is not a hex
  floor.transform().SetPosition(start + Vec3(0.0f, -1.0f, 0.0f));
  floor.AddComponent<BoxCollider>().SetSize(Vec3(4.0f, 0.4f, 4.0f));
  AI& brain = w.AddBot(start, Profile(true, 0.0f), 150.0f, true);
  w.Frames(1);
  brain.gameObject().GetComponent<CharacterController>()->Move(Vec3(0.0f, -1.0f, 0.0f));
  ASSERT_TRUE(brain.gameObject().GetComponent<CharacterController>()->isGrounded());
  w.StartPlay();
  EXPECT_EQ(BrainWorld::Inputs(brain), Vec2(0.0f)) << "the zero direction of a bot that never found a hex";
  w.Run(1.0);
  EXPECT_EQ(BrainWorld::Inputs(brain), Vec2(0.0f));
}

TEST(BrainNoTarget, InTheAirItAimsAtTheMiddleUntilStoppingDistanceThenKeepsItsDirection) {
  BrainWorld w;
  const Vec3 start = kMiddle + Vec3(-5.0f, 0.0f, 1.0f);
  AI& brain = w.AddBot(start, Profile(true, 0.0f, 2.0f));
  w.Run(0.2);
  EXPECT_EQ(brain.stoppingDistance, 2.0f);
  w.StartPlay();
  const Vec2 toMiddle = Flat(kMiddle - start);
  ExpectNear(BrainWorld::Inputs(brain), toMiddle, "at least stoppingDistance away");

  // Closer than stoppingDistance, and off to another side: the last direction stays.
  brain.transform().SetPosition(kMiddle + Vec3(0.0f, 0.0f, -1.5f));
  w.Run(0.5);
  ExpectNear(BrainWorld::Inputs(brain), toMiddle, "closer than stoppingDistance");
  // Far again, on another side: it aims at the middle from there.
  brain.transform().SetPosition(kMiddle + Vec3(0.0f, 0.0f, -3.0f));
  w.Run(0.5);
  ExpectNear(BrainWorld::Inputs(brain), Vec2(0.0f, 1.0f), "at least stoppingDistance away again");
}

// ============================================================================ the search cone

struct ConeCase {
  const char* name;
  float searchAngle;
  std::vector<std::string> found;  // hexes qualifying in the first frame, in query order
};

void PrintTo(const ConeCase& c, std::ostream* os) {
  *os << c.name;
}

class BrainConeTest : public ::testing::TestWithParam<ConeCase> {};

TEST_P(BrainConeTest, QualifiesOnlyHexesStrictlyInsideHalfTheOpening) {
  BrainWorld w;
  const Vec3 bot = kMiddle;  // facing +z
  w.AddHex(bot + Vec3(0.0f, 0.0f, 2.0f)).SetName("ahead");
  w.AddHex(bot + Vec3(2.0f, 0.0f, 0.0f)).SetName("right");
  w.AddHex(bot + Vec3(0.0f, 0.0f, -2.0f)).SetName("behind");
  w.AddHex(bot + Vec3(-1.0f, 0.0f, 1.6f)).SetName("aheadLeft");  // 32 degrees off
  AI& brain = w.AddBot(bot, Profile(true, 0.0f), GetParam().searchAngle);
  w.Frames(2);
  std::vector<std::string> found;
  for (const Handle<GameObject>& t : brain.safeTiles()) found.push_back(t->name());
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Angles, BrainConeTest,
                         ::testing::Values(ConeCase{"Zero", 0.0f, {}}, ConeCase{"Sixty", 60.0f, {"ahead"}},
                                           ConeCase{"SixtySix", 66.0f, {"ahead", "aheadLeft"}},
                                           ConeCase{"OneEighty", 180.0f, {"ahead", "aheadLeft"}},
                                           ConeCase{"Full", 360.0f, {"ahead", "right", "aheadLeft"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrainSearch, TheTilesFoundFollowTheFloorFrameByFrame) {
  // A tile with a touch volume as well as its surface is found once for each; tiles crumble and come
  // back between frames, one at a time and many together, and each frame's list is that frame's.
  BrainWorld w;
  const Vec3 bot = kMiddle;
  for (int i = 0; i < 12; ++i) {
    GameObject& tile =
        w.AddHex(bot + Vec3(-1.5f + static_cast<float>(i % 4), -0.8f, -1.0f + static_cast<float>(i / 4)));
    if (i % 3 == 0) tile.AddComponent<HexCollider>().SetTrigger(true);
  }
  AI& brain = w.AddBot(bot, Profile(true, 0.0f), 360.0f);
  const std::vector<std::vector<int>> crumbling = {{},  {1},  {},      {0, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                                   {},  {11}, {0, 11}, {3, 4, 5, 6, 7, 8, 9, 10, 11},
                                                   {2}, {}};
  for (std::size_t step = 0; step < crumbling.size(); ++step) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < w.hexes.size(); ++i) {
      const bool gone = std::find(crumbling[step].begin(), crumbling[step].end(), static_cast<int>(i)) !=
                        crumbling[step].end();
      w.hexes[i]->GetComponent<Hex>()->isDissapearing = gone;
      if (gone) continue;
      expected.push_back(w.hexes[i]->name());
      if (i % 3 == 0) expected.push_back(w.hexes[i]->name());
    }
    w.Frames(1);
    std::vector<std::string> found;
    for (const Handle<GameObject>& t : brain.safeTiles()) found.push_back(t ? t->name() : "(gone)");
    EXPECT_EQ(found, expected) << "step " << step;
  }
}

// The floor around a bot is read straight from the physics' kept answers, unless something moving
// shares the floor's layer: then from the listed colliders. Both ways must find the same tiles, pick
// the same one and draw the same aims, frame by frame, while the bot wanders over an arena that
// crumbles and loses tiles under it (the last world holds a moving collider far below, on the floor's
// layer, so that it reads the list).
struct KeptFloorCase {
  const char* name;
  unsigned seed;
  float searchRadius;
  float searchAngle;
};

void PrintTo(const KeptFloorCase& c, std::ostream* os) {
  *os << c.name;
}

class BrainKeptFloorTest : public ::testing::TestWithParam<KeptFloorCase> {};

// Destroys its target in its own update, ahead of the bot's: the tile is then waiting to be destroyed
// while the bot looks, its colliders still in the physics.
struct TileBreaker : Component {
  GameObject* target = nullptr;
  void Update() override {
    if (target) world().Destroy(*target);
    target = nullptr;
  }
};

TEST_P(BrainKeptFloorTest, FindsAndAimsAsTheListedSearchWhileTheArenaCrumbles) {
  const KeptFloorCase& p = GetParam();
  BrainWorld kept, listed;
  std::vector<AI*> brains;
  std::vector<TileBreaker*> breakers;
  for (BrainWorld* w : {&kept, &listed}) {
    breakers.push_back(&w->world.CreateObject("breaker").AddComponent<TileBreaker>());
    for (int row = 0; row < 12; ++row)
      for (int col = 0; col < 12; ++col) {
        const Vec3 at(-6.0f + 1.2f * static_cast<float>(col) + (row % 2 == 1 ? 0.6f : 0.0f), -0.8f,
                      -6.0f + 1.04f * static_cast<float>(row));
        GameObject& tile = w->AddHex(kMiddle + at);
        HexCollider& touch = tile.AddComponent<HexCollider>();
        touch.SetTrigger(true);
        touch.SetHeight(0.6f);
      }
    brains.push_back(&w->AddBot(kMiddle, Profile(true, 0.0f, 2.0f, p.searchRadius), p.searchAngle));
  }
  GameObject& below = listed.world.CreateObject("below");
  below.SetLayer(kHexLayer);
  below.AddComponent<BoxCollider>();
  std::mt19937 rng(p.seed);
  auto names = [](AI& brain) {
    std::vector<std::string> found;
    for (const Handle<GameObject>& t : brain.safeTiles()) found.push_back(t ? t->name() : "(gone)");
    return found;
  };
  int framesWithTiles = 0;
  for (int frame = 0; frame < 600; ++frame) {
    // Wandering in loops, turning as it goes; now and then a tile crumbles or goes altogether.
    const float t = static_cast<float>(frame) * 0.02f;
    const Vec3 spot = kMiddle + Vec3(4.0f * std::sin(t * 1.3f), 0.0f, 4.0f * std::cos(t * 0.7f));
    const float heading = static_cast<float>(frame) * 3.0f;
    const std::size_t crumble = rng() % kept.hexes.size();
    const bool crumbleNow = rng() % 4 == 0;
    const std::size_t destroy = rng() % kept.hexes.size();
    const bool destroyNow = rng() % 8 == 0;
    for (BrainWorld* w : {&kept, &listed}) {
      GameObject& bot = (w == &kept ? brains[0] : brains[1])->gameObject();
      bot.transform().SetPosition(spot);
      bot.transform().SetLocalEulerAngles(Vec3(0.0f, heading, 0.0f));
      if (GameObject* tile = w->hexes[crumble]; crumbleNow && tile && !tile->destroyPending())
        tile->GetComponent<Hex>()->isDissapearing = true;
      if (GameObject* tile = w->hexes[destroy]; destroyNow && tile && !tile->destroyPending()) {
        if (frame % 2 == 0)
          w->world.Destroy(*tile);
        else
          breakers[w == &kept ? 0 : 1]->target = tile;
        w->hexes[destroy] = nullptr;
      }
    }
    below.transform().SetPosition(Vec3(0.0f, -100.0f - static_cast<float>(frame % 2), 0.0f));
    kept.Frames(1);
    listed.Frames(1);
    AI& a = *brains[0];
    AI& b = *brains[1];
    ASSERT_EQ(names(a), names(b)) << "frame " << frame;
    ASSERT_EQ(a.closestTile ? a.closestTile->name() : "", b.closestTile ? b.closestTile->name() : "")
        << "frame " << frame;
    ASSERT_EQ(a.directionToMove, b.directionToMove) << "frame " << frame;
    if (!a.safeTiles().empty()) ++framesWithTiles;
  }
  EXPECT_GT(framesWithTiles, 400) << "the bot mostly had tiles around it";
  EXPECT_EQ(kept.world.random().Range(0, 1 << 30), listed.world.random().Range(0, 1 << 30));
}

INSTANTIATE_TEST_SUITE_P(Arenas, BrainKeptFloorTest,
                         ::testing::Values(KeptFloorCase{"Narrow", 1u, 2.8f, 150.0f},
                                           KeptFloorCase{"Wide", 2u, 4.5f, 300.0f},
                                           KeptFloorCase{"AllRound", 3u, 3.5f, 360.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ============================================================================ choosing a hex

struct TieCase {
  const char* name;
  bool leftFirst;  // which of the two equally near hexes the query returns first
  const char* chosen;
};

void PrintTo(const TieCase& c, std::ostream* os) {
  *os << c.name;
}

class BrainTieTest : public ::testing::TestWithParam<TieCase> {};

TEST_P(BrainTieTest, OfTwoEquallyNearHexesTheOneFoundLaterIsChosen) {
  BrainWorld w;
  const Vec3 bot{0.0f, 9.0f, 0.0f};  // values exact in floats, so the two distances are equal
  const Vec3 left{-1.5f, 8.25f, 1.0f};
  const Vec3 right{1.5f, 8.25f, 1.0f};
  w.AddHex(GetParam().leftFirst ? left : right).SetName(GetParam().leftFirst ? "left" : "right");
  w.AddHex(GetParam().leftFirst ? right : left).SetName(GetParam().leftFirst ? "right" : "left");
  ASSERT_EQ(glm::distance(left, bot), glm::distance(right, bot));
  AI& brain = w.AddBot(bot, Profile(true, 0.0f), 360.0f);
  w.Frames(2);
  ASSERT_NE(brain.closestTile, nullptr);
  EXPECT_EQ(brain.closestTile->name(), GetParam().chosen);
  // The aim is a point of the chosen hex's bounds.
  const Vec3 target = brain.closestTile->transform().position();
  EXPECT_NEAR(glm::length(brain.directionToMove), 1.0f, 1e-5f);
  EXPECT_EQ(brain.directionToMove.x > 0, target.x > bot.x);
}

INSTANTIATE_TEST_SUITE_P(Order, BrainTieTest,
                         ::testing::Values(TieCase{"LeftFirst", true, "right"},
                                           TieCase{"RightFirst", false, "left"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrainChoice, ACrumblingHexIsNeverChosenEvenWhenNearest) {
  BrainWorld w;
  const Vec3 bot = kMiddle;
  GameObject& near = w.AddHex(bot + Vec3(0.0f, -0.8f, 1.2f));
  GameObject& far = w.AddHex(bot + Vec3(0.0f, -0.8f, 2.4f));
  near.GetComponent<Hex>()->isDissapearing = true;
  AI& brain = w.AddBot(bot, Profile(true, 0.0f));
  w.Frames(2);
  ASSERT_EQ(brain.safeTiles().size(), 1u);
  EXPECT_EQ(brain.closestTile.get(), &far);
  // Once the last one crumbles too, nothing qualifies and the old aim stays.
  const Vec3 aim = brain.directionToMove;
  far.GetComponent<Hex>()->isDissapearing = true;
  w.Frames(2);
  EXPECT_TRUE(brain.safeTiles().empty());
  EXPECT_EQ(brain.closestTile.get(), &far);
  EXPECT_EQ(brain.directionToMove, aim);
  w.StartPlay();
  ExpectNear(BrainWorld::Inputs(brain), Vec2(aim.x, aim.z), "it still follows its last aim");
}

TEST(BrainChoice, TheAimIsARandomPointOfTheNearestHexRedrawnEveryFrame) {
  BrainWorld w;
  const Vec3 bot = kMiddle;
  w.AddHex(bot + Vec3(0.0f, -0.8f, 1.2f));
  AI& brain = w.AddBot(bot, Profile(true, 0.0f));
  std::vector<Vec3> aims;
  for (int i = 0; i < 5; ++i) {
    w.Frames(1);
    aims.push_back(brain.directionToMove);
  }
  std::sort(aims.begin(), aims.end(), [](Vec3 a, Vec3 b) { return a.x < b.x; });
  EXPECT_NE(aims.front(), aims.back());
  for (const Vec3& a : aims) EXPECT_GT(a.z, 0.0f) << "towards the hex ahead";
}

}  // namespace
}  // namespace crumble
