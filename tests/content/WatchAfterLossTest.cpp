// After the player's fall the round goes on: the lose panel says how the player placed, and WATCH
// follows the survivors to the round's end, then brings the panel back, paid once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/CameraFollow.h"
#include "game/bots/BotsManager.h"
#include "game/core/GameManager.h"
#include "game/screens/Loose.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

struct WatchTest : testing::GameFixture {
  GameObject* Shown(const std::string& path) { return FindByPath(world, path).object(); }
  bool Click(const std::string& path) {
    GameObject* o = Shown(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
  }
  std::vector<GameObject*> Bots() {
    std::vector<GameObject*> bots, standing;
    world.FindGameObjectsWithTag("Bot", bots);
    for (GameObject* b : bots)
      if (!b->destroyPending()) standing.push_back(b);
    return standing;
  }
  // Drops a character below the death line; it dies at its next fixed step.
  static void Drop(GameObject& character) { character.transform().SetPosition(Vec3(0.0f, -80.0f, 0.0f)); }
  GameObject* Followed() {
    CameraFollow* follow = world.FindObjectOfType<CameraFollow>();
    return follow ? follow->target.get() : nullptr;
  }
  // Starts a round, lets play begin and drops the player after `botsToDropFirst` bots have gone.
  void LoseWithBotsLeft(int botsToDropFirst) {
    Load();
    Seconds(1.0);
    ASSERT_TRUE(Click("startButton"));
    Seconds(4.2);
    ASSERT_EQ(GameManager::Instance->State(), GameManager::GameState::Game);
    std::vector<GameObject*> bots = Bots();
    ASSERT_GT(bots.size(), static_cast<std::size_t>(botsToDropFirst + 2));
    for (int i = 0; i < botsToDropFirst; ++i) Drop(*bots[static_cast<std::size_t>(i)]);
    Frames(2);
    Drop(*world.FindWithTag("Player"));
    Frames(2);
    ASSERT_EQ(GameManager::Instance->State(), GameManager::GameState::Loose);
  }
};

TEST_F(WatchTest, ThePanelSaysHowThePlayerPlacedAtTheFall) {
  LoseWithBotsLeft(3);
  const int field = static_cast<int>(BotsManager::Instance->botsSpawnPos.size()) + 1;
  const int place = BotsManager::Instance->BotsLeft() + 1;
  EXPECT_EQ(place, field - 3);
  // A bot that goes in the second before the panel shows placed below the player.
  Drop(*Bots().front());
  Seconds(1.1);
  ASSERT_NE(Shown("Loose/panel"), nullptr);
  EXPECT_EQ(Shown("Loose/placeTxt")->GetComponent<Text>()->text, Loose::PlaceText(place, field));
}

TEST_F(WatchTest, FollowsTheLeadingBotToTheRoundsEndThenBringsThePanelBackPaidOnce) {
  LoseWithBotsLeft(0);
  Seconds(1.1);
  ASSERT_NE(Shown("Loose/panel"), nullptr);
  const std::int32_t paid = GameManager::Instance->Money();
  ASSERT_TRUE(Click("Loose/watchBtn"));
  EXPECT_EQ(Shown("Loose/panel"), nullptr) << "the panel makes way for the round";
  EXPECT_NE(Shown("Loose/stopWatchBtn"), nullptr);
  Frames(2);
  GameObject* followed = Followed();
  ASSERT_NE(followed, nullptr);
  EXPECT_TRUE(followed->CompareTag("Bot"));
  for (GameObject* bot : Bots())
    EXPECT_LE(bot->transform().position().y, followed->transform().position().y + Loose::kLeaderMargin)
        << "the camera is on a leading bot";

  // The followed bot falls: the camera takes another one standing.
  Drop(*followed);
  Frames(3);
  GameObject* next = Followed();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, followed);
  EXPECT_TRUE(next->CompareTag("Bot"));

  // All but one go: the last one standing is the round's winner, shown a moment before the panel.
  std::vector<GameObject*> bots = Bots();
  for (std::size_t i = 1; i < bots.size(); ++i) Drop(*bots[i]);
  Frames(3);
  ASSERT_EQ(BotsManager::Instance->BotsLeft(), 1);
  EXPECT_EQ(Followed(), bots.front());
  EXPECT_EQ(Shown("Loose/panel"), nullptr);
  Seconds(Loose::kWinnerSeconds + 0.1);
  ASSERT_NE(Shown("Loose/panel"), nullptr) << "back at the round's end";
  EXPECT_EQ(Shown("Loose/stopWatchBtn"), nullptr);
  ASSERT_NE(Shown("Loose/watchBtn"), nullptr);
  EXPECT_FALSE(Shown("Loose/watchBtn")->GetComponent<Button>()->interactable) << "nothing is left to watch";
  EXPECT_NE(Shown("Loose/continueBtn"), nullptr);
  EXPECT_NE(Shown("Loose/x3RewardBtn"), nullptr);
  EXPECT_EQ(GameManager::Instance->Money(), paid) << "the round is paid once";
  EXPECT_EQ(GameManager::Instance->State(), GameManager::GameState::Loose);
}

TEST_F(WatchTest, BackBringsThePanelBackAndWatchingCanResume) {
  LoseWithBotsLeft(0);
  Seconds(1.1);
  ASSERT_TRUE(Click("Loose/watchBtn"));
  Seconds(0.5);
  ASSERT_TRUE(Click("Loose/stopWatchBtn"));
  Frames(2);
  EXPECT_NE(Shown("Loose/panel"), nullptr);
  ASSERT_NE(Shown("Loose/watchBtn"), nullptr);
  EXPECT_TRUE(Shown("Loose/watchBtn")->GetComponent<Button>()->interactable) << "bots are still standing";
  ASSERT_TRUE(Click("Loose/watchBtn"));
  EXPECT_EQ(Shown("Loose/panel"), nullptr);
}

}  // namespace
}  // namespace crumble
