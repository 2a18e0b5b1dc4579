#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/RunCrumble.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "content/Looks.h"
#include "content/RoundContent.h"
#include "content/SoundBank.h"
#include "game/bots/AI.h"
#include "game/core/GameManager.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/FloatingJoystick.h"

namespace crumble::content {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game as it ships, headless, with the round's bots and screens in the game scene and the
// autopilot playing it.
struct AutoplayedGame {
  // `ads`: the local ad network and the game's three ad components, on a well-formed made-up account.
  // `dataDir`: the game's data, the shipped one unless given.
  explicit AutoplayedGame(std::uint64_t seed, bool ads = false,
                          std::filesystem::path dataDir = CRUMBLE_SOURCE_DIR "/data")
      : world(seed) {
    SetupOptions options;
    options.dataDir = std::move(dataDir);
    options.seed = seed;
    const SetupResult ready = SetUpGame(world, options);
    EXPECT_EQ(ready.exitCode, 0) << ready.error;
    // The shipped game scene carries the round and the ad components (placeholder account); the
    // local network's ads are watched to their end, as a player who waits would.
    if (auto* network = world.Service<SimulatedAdNetwork>()) network->SetAutoPlay(AdAutoPlay::WatchToEnd);
    Autopilot& pilot = world.CreateObject("Autopilot").AddComponent<Autopilot>();
    pilot.pressTripling = ads;
    pilot.hexMask = 1u << kHexLayer;
    pilot.onRoundFinished = [this](const RoundResult& r) { results.push_back(r); };
    autopilot = &pilot;
    world.LoadSceneNow(kFirstScene);
  }
  // Plays until `rounds` have finished or `seconds` of game time have passed.
  void Play(int rounds, double seconds) {
    for (int f = 0; f < static_cast<int>(seconds / kFrame) && static_cast<int>(results.size()) < rounds; ++f)
      world.Frame(kFrame);
  }

  World world;
  Autopilot* autopilot = nullptr;
  std::vector<RoundResult> results;
};

TEST(Autopilot, ARoundThatWillNotEndIsEndedAsALossWithOneWarning) {
  AutoplayedGame game(21);
  game.autopilot->roundCapSeconds = 3.0;  // a shipped round lasts longer than this
  LogCapture log;
  game.Play(2, 60.0);
  ASSERT_EQ(game.results.size(), 2u);
  for (const RoundResult& r : game.results) {
    EXPECT_FALSE(r.win);
    EXPECT_NEAR(r.seconds, 3.0, 0.5);
  }
  int warnings = 0;
  for (const std::string& line : log.lines()) warnings += line.find("ends as a loss") != std::string::npos;
  EXPECT_EQ(warnings, 2) << "one line per capped round";
}

TEST(Autopilot, PlaysRoundAfterRoundThroughTheScreens) {
  AutoplayedGame game(21);
  game.Play(2, 400.0);
  ASSERT_EQ(game.results.size(), 2u) << "two rounds finished within the time";
  std::int32_t money = 0;
  std::int32_t rank = 0;
  for (const RoundResult& r : game.results) {
    SCOPED_TRACE(RoundLine(r));
    money += r.win ? 100 : 50;
    rank += r.win ? 1 : 0;
    EXPECT_EQ(r.money, money) << "the round's pay, added to the last round's total";
    EXPECT_EQ(r.rank, rank);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_TRUE(r.win ? r.botsLeft == 0 : r.botsLeft >= 0) << r.botsLeft;
  }
  EXPECT_EQ(game.results[1].round, 2);
}

TEST(Autopilot, ASeedReplaysTheSameRounds) {
  std::vector<std::string> lines[2];
  for (auto& run : lines) {
    AutoplayedGame game(9);
    game.Play(2, 400.0);
    for (const RoundResult& r : game.results) run.push_back(RoundLine(r));
  }
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
}

TEST(Autopilot, WithTriplingItWatchesTheVideoAndTheRoundPaysThreeTimes) {
  AutoplayedGame game(5, true);
  game.Play(1, 300.0);
  ASSERT_EQ(game.results.size(), 1u);
  const RoundResult& r = game.results.front();
  EXPECT_EQ(r.money, r.win ? 300 : 150) << RoundLine(r);
}

// The shipped hexagon arena with its middle moved along x in its data: the floor moves with it, the
// characters' spawns stay over it.
struct MovedArena {
  static constexpr Vec2 kMiddle{8.46f, 6.14f};  // the shipped middle is 6.96, 6.14
  MovedArena() {
    std::filesystem::copy(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", data,
                          std::filesystem::copy_options::recursive);
    nlohmann::ordered_json arena =
        nlohmann::ordered_json::parse(crumble::testing::ReadFile(data / "arenas/hex.json"));
    arena["middle"] = {kMiddle.x, kMiddle.y};
    crumble::testing::WriteFile(data / "arenas/hex.json", arena.dump(2));
  }
  crumble::testing::TempDir root{"moved-arena"};
  std::filesystem::path data = root.path() / "data";
};

TEST(Autopilot, TheBotsAndTheAutopilotHeadForTheMiddleTheArenaDataGives) {
  const MovedArena moved;
  AutoplayedGame game(21, false, moved.data);
  const auto inPlay = [&game] {
    const GameManager* manager = game.world.Instance<GameManager>();
    return manager && manager->State() == GameManager::GameState::Game;
  };
  for (int f = 0; f < 900 && !inPlay(); ++f) game.world.Frame(kFrame);
  ASSERT_TRUE(inPlay());

  // The tile-seekers (a wandering bot's brain is switched off) aim from the middle the data gives.
  std::vector<GameObject*> bots;
  game.world.FindGameObjectsWithTag("Bot", bots);
  int seekers = 0;
  for (const GameObject* bot : bots) {
    const AI* brain = bot->GetComponent<AI>();
    if (!brain || !brain->isActiveAndEnabled()) continue;
    ++seekers;
    EXPECT_FLOAT_EQ(brain->hexCenter.x, MovedArena::kMiddle.x);
    EXPECT_FLOAT_EQ(brain->hexCenter.z, MovedArena::kMiddle.y);
  }
  EXPECT_GT(seekers, 0);

  // High over the floor's edge with nothing in sight, the autopilot steers for the middle: straight
  // along -z from here, where the shipped middle lies off to the side.
  GameObject* player = game.world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  player->transform().SetPosition(Vec3(MovedArena::kMiddle.x, 40.0f, MovedArena::kMiddle.y + 6.0f));
  game.world.Frame(kFrame);
  const FloatingJoystick* stick = game.world.FindObjectOfType<FloatingJoystick>();
  ASSERT_NE(stick, nullptr);
  EXPECT_NEAR(stick->Direction().x, 0.0f, 0.02f);
  EXPECT_NEAR(stick->Direction().y, -1.0f, 0.02f);
}

TEST(Autopilot, TheRoundLineReadsAsTheToolsExpect) {
  RoundResult r;
  r.round = 3;
  r.win = true;
  r.botsLeft = 0;
  r.money = 450;
  r.rank = 2;
  r.seconds = 41.5;
  EXPECT_EQ(RoundLine(r), "round 3: win bots_left=0 money=450 rank=2 seconds=41.50");
}

}  // namespace
}  // namespace crumble::content
