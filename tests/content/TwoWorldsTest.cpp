// Two games in one process: each World keeps its own managers, and one game's round does not
// reach the other's.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game as the program sets it up (without a save directory), its scene loaded.
struct Game {
  explicit Game(std::uint64_t seed) : world(seed) {
    content::SetupOptions options;
    options.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
    options.seed = seed;
    EXPECT_EQ(content::SetUpGame(world, options).exitCode, 0);
    world.LoadSceneNow(content::kGameScene);
  }
  [[nodiscard]] std::size_t Bots() const {
    std::vector<GameObject*> bots;
    world.FindGameObjectsWithTag("Bot", bots);
    return bots.size();
  }
  World world;
};

// Frames of both games in turn, as two games stepped side by side.
void Both(Game& a, Game& b, double seconds) {
  for (double t = 0; t < seconds; t += kFrame) {
    a.world.Frame(kFrame);
    b.world.Frame(kFrame);
  }
}

TEST(TwoWorlds, EachGameHasItsOwnManagersAndOneGamesRoundStaysInIt) {
  Game a(1), b(2);
  Both(a, b, 1.0);  // the menus have read their profiles

  GameManager* gameA = a.world.Instance<GameManager>();
  GameManager* gameB = b.world.Instance<GameManager>();
  EventManager* busA = a.world.Instance<EventManager>();
  EventManager* busB = b.world.Instance<EventManager>();
  ASSERT_TRUE(gameA && gameB && busA && busB);
  EXPECT_NE(gameA, gameB);
  EXPECT_NE(busA, busB);
  EXPECT_EQ(&gameA->world(), &a.world);
  EXPECT_EQ(&gameB->world(), &b.world);
  EXPECT_EQ(&busA->world(), &a.world);
  EXPECT_EQ(&busB->world(), &b.world);
  {
    const World::Scope inB(b.world);  // what the game's own code reads while b runs
    EXPECT_EQ(GameManager::Instance.get(), gameB);
    EXPECT_EQ(EventManager::Instance.get(), busB);
  }

  // The player presses start in a: its countdown and its bots; b stays at its menu, untouched.
  {
    const World::Scope inA(a.world);
    GameObject* start = FindByPath(a.world, "startButton").object();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->GetComponent<Button>()->Click());
  }
  Both(a, b, 5.0);
  EXPECT_NE(gameA->State(), GameManager::GameState::Menu);
  EXPECT_GT(a.Bots(), 0u) << "a's bots came with its countdown";
  EXPECT_EQ(gameB->State(), GameManager::GameState::Menu) << "a's start did not reach b's game";
  EXPECT_EQ(b.Bots(), 0u) << "a's countdown did not reach b's roster";

  // An event raised on b's bus is heard in b alone.
  {
    const World::Scope inB(b.world);
    EventManager::Instance->TriggerEvent(EventKind::COUNTDOWN_STARTED);
  }
  const std::size_t botsInA = a.Bots();
  Both(a, b, 5.0);
  EXPECT_GT(b.Bots(), 0u) << "b's roster heard its own bus";
  EXPECT_LE(a.Bots(), botsInA) << "b's countdown spawned nothing in a";
  EXPECT_EQ(a.world.Instance<GameManager>(), gameA);
  EXPECT_EQ(b.world.Instance<GameManager>(), gameB);
}

}  // namespace
}  // namespace crumble
