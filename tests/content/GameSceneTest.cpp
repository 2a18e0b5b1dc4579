#include <gtest/gtest.h>

#include <cstdio>

#include "content/GameData.h"
#include "content/GameScene.h"
#include "game/arena/Hex.h"
#include "game/arena/PlayerController.h"
#include "game/core/EventManager.h"
#include "game/screens/ButtonWiggleAnimation.h"
#include "platform/engine/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/HexCollider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

using Json = nlohmann::ordered_json;

// The tile whose solid surface lies right under a point, or null.
HexCollider* SurfaceUnder(World& world, Vec3 p, float depth) {
  std::vector<Collider*> hits;
  Physics::Of(world).OverlapSphere(Vec3(p.x, p.y - depth, p.z), 0.02f, LayerMask({content::kHexLayer}), hits,
                                   QueryTriggers::Ignore);
  for (Collider* c : hits)
    if (auto* hex = dynamic_cast<HexCollider*>(c)) return hex;
  return nullptr;
}

struct GameSceneTest : testing::GameFixture {};

// What `crumble --headless --frames 600 --seed 1 --save-dir D` does, in process.
TEST_F(GameSceneTest, SixHundredHeadlessFramesFromTheFirstSceneLeaveThePlayerOnTheTopLayer) {
  LogCapture log;
  world.LoadSceneNow(content::kFirstScene);
  Frames(600);
  // The calendar's "Claimable" is the one line a first run writes; nothing else, and no error.
  for (const std::string& line : log.lines()) EXPECT_EQ(line, "Claimable");
  EXPECT_EQ(world.activeSceneIndex(), content::kGameScene);
  GameObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const Vec3 p = player->transform().position();
  EXPECT_EQ(p, Vec3(8.72f, 9.63f, 3.02f));
  const content::GameData data =
      content::LoadGameData(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", "hex");
  const float feet = p.y - data.tuning.moverHeight * 0.5f;
  HexCollider* under = SurfaceUnder(world, p, data.tuning.moverHeight * 0.5f + 0.2f);
  ASSERT_NE(under, nullptr) << "a tile of the top layer under the player";
  EXPECT_NEAR(under->bounds().max.y, data.arena.layers.front().top, 1e-4f);
  EXPECT_GT(feet - under->bounds().max.y, 0.0f);
  EXPECT_LT(feet - under->bounds().max.y, 0.2f) << "just above the top layer";
  std::vector<Hex*> tiles;
  world.FindObjectsOfType(tiles);
  std::size_t expected = 0;
  for (std::size_t i = 0; i < data.arena.layers.size(); ++i)
    expected += static_cast<std::size_t>(data.arena.TilesPerLayer(i));
  EXPECT_EQ(tiles.size(), expected) << "no tile crumbles while everyone waits for the start";
  EXPECT_EQ(AnalyticsLines(), std::vector<Json>{Json::parse(R"({"service":"social","activate":true})")});
}

// The program opens on the splash with the game's name, which gives way to the game scene after its
// delay of game time, not a frame before.
TEST_F(GameSceneTest, TheSplashShowsFirstThenTheGameSceneAfterItsDelay) {
  world.LoadSceneNow(content::kFirstScene);
  const int splashFrames = static_cast<int>(content::kSplashSeconds * 60.0f + 0.5f);
  Frames(splashFrames);
  EXPECT_EQ(world.activeSceneIndex(), content::kFirstScene);
  GameObject* title = world.Find("title");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->activeInHierarchy());
  EXPECT_EQ(title->GetComponent<Text>()->text, "CRUMBLE");
  EXPECT_EQ(world.FindWithTag("Player"), nullptr) << "no game scene behind the splash yet";
  Frames(2);
  EXPECT_EQ(world.activeSceneIndex(), content::kGameScene);
  EXPECT_EQ(world.Find("SplashCanvas"), nullptr);
  EXPECT_NE(world.FindWithTag("Player"), nullptr);
}

TEST_F(GameSceneTest, EachLayerIsAHexagonOfTilesThatTouchTheirNeighbours) {
  const content::GameData data =
      content::LoadGameData(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", "hex");
  const auto& a = data.arena;
  const auto tiles = content::LayerTilePositions(a, 0);
  ASSERT_EQ(tiles.size(), static_cast<std::size_t>(a.TilesPerLayer(0)));
  EXPECT_EQ(tiles.front(), a.middle);
  const float pitch = a.tileRadius * std::sqrt(3.0f);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    int neighbours = 0;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
      if (i == k) continue;
      const float d = glm::distance(tiles[i], tiles[k]);
      EXPECT_GT(d, pitch - 1e-3f) << "two tiles overlap";
      if (d < pitch + 1e-3f) ++neighbours;
    }
    if (i == 0) {
      EXPECT_EQ(neighbours, 6);
    }
    EXPECT_GE(neighbours, 2);
  }
}

TEST_F(GameSceneTest, ABadDataFileStopsSetUpWithExitCodeTwoAndNamesIt) {
  World other;
  content::SetupOptions options;
  options.dataDir = saveDir();  // no data files there
  const content::SetupResult r = content::SetUpGame(other, options);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.error.rfind("arenas/hex.json: cannot be read", 0), 0u) << r.error;
  EXPECT_EQ(other.Service<PrefsStore>(), nullptr) << "nothing is installed";
}

// ---- tuning, measured in the running game at the 0.02 s fixed step

struct TuningTest : testing::GameFixture {
  TuningTest() {
    Load();
    Frames(40);
    player = HandleOf(world.FindWithTag("Player")->GetComponent<PlayerController>());
  }
  void Step() { world.Frame(0.02); }
  float Now() const { return world.time().time(); }
  Handle<PlayerController> player;
};

TEST_F(TuningTest, RunsAboutFourUnitsASecondHopsAboutOneUnitAndFallsFromTheLowestLayerWithinThreeSeconds) {
  const content::GameData data =
      content::LoadGameData(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", "hex");
  PlayerController& c = *player;  // gone once it has fallen below the death height
  Transform& t = c.transform();
  const float speed = c.speed, gravity = c.gravity, jumpValue = c.jumpValue;

  // Hop: the first step of play leaves the ground; the rise is the hop.
  const float y0 = t.position().y;
  c.StartMove();
  float top = y0;
  while (!c.characterController->isGrounded() && Now() < 5.0f) {
    Step();
    top = std::max(top, t.position().y);
  }
  const float hop = top - y0;

  // Run: full stick along x on the floor.
  c.Horizontal = 1.0f;
  for (int i = 0; i < 3; ++i) Step();
  const float x0 = t.position().x, t0 = Now();
  for (int i = 0; i < 25; ++i) Step();
  const float run = (t.position().x - x0) / (Now() - t0);
  c.Horizontal = 0.0f;

  // Fall: stand on the lowest layer, take its tile away, time until the death.
  const float lowest = data.arena.layers.back().top;
  const std::vector<Vec2> tiles = content::LayerTilePositions(data.arena, data.arena.layers.size() - 1);
  t.SetPosition(Vec3(tiles.front().x, lowest + data.tuning.moverHeight * 0.5f + 0.05f, tiles.front().y));
  for (int i = 0; i < 10; ++i) Step();
  ASSERT_TRUE(c.characterController->isGrounded());
  bool died = false;
  struct Watch : Component {
    bool* died = nullptr;
    void OnEnable() override { EventManager::Subscribe(EventKind::ON_DIED, *this, &Watch::Hit); }
    void OnDisable() override { EventManager::Unsubscribe(EventKind::ON_DIED, *this, &Watch::Hit); }
    void Hit() { *died = true; }
  };
  world.CreateObject("watch").AddComponent<Watch>().died = &died;
  HexCollider* under = SurfaceUnder(world, t.position(), data.tuning.moverHeight * 0.5f + 0.1f);
  ASSERT_NE(under, nullptr);
  world.Destroy(under->gameObject());
  const float fallStart = Now();
  while (!died && Now() < fallStart + 10.0f) Step();
  const float fall = Now() - fallStart;

  std::printf(
      "tuning: speed=%g gravity=%g jumpValue=%g -> run %.2f u/s, hop %.2f u, fall from the lowest layer %.2f "
      "s\n",
      speed, gravity, jumpValue, run, hop, fall);
  EXPECT_NEAR(run, 4.0f, 0.2f);
  EXPECT_NEAR(hop, 1.0f, 0.15f);
  EXPECT_TRUE(died);
  EXPECT_LE(fall, 3.0f);
}

// A button's shine is seen only as it sweeps across the face: drawn on the face alone, it rests
// off it before and after each sweep (a shine resting inside the free-money button's right edge
// showed there as a stuck light bar between the sweeps).
TEST_F(GameSceneTest, EveryButtonShineRestsOffItsButtonAndCrossesItsFace) {
  Load();
  int shines = 0;
  for (const auto& owned : world.objects()) {
    const GameObject* o = owned.get();
    const ButtonWiggleAnimation* wiggle = o->GetComponent<ButtonWiggleAnimation>();
    if (!wiggle) continue;
    SCOPED_TRACE(o->name());
    const RectTransform* shine = wiggle->shining.get();
    ASSERT_NE(shine, nullptr);
    ASSERT_EQ(shine->transform().parent(), &o->transform()) << "the shine lies on its button";
    const Image* light = shine->gameObject().GetComponent<Image>();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->clipToParent) << "drawn on the button's face only";
    const float face = o->GetComponent<RectTransform>()->sizeDelta.x * 0.5f;
    const float half = shine->sizeDelta.x * 0.5f;
    EXPECT_GE(-wiggle->shiningMinPosX - half, face) << "each sweep starts off the face";
    EXPECT_GE(wiggle->shiningMaxPosX - half, face) << "and ends off it";
    ++shines;
  }
  EXPECT_GE(shines, 3) << "the shop's free money and the two panels' tripling";
}

}  // namespace
}  // namespace crumble
