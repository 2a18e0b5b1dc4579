/*
 * Checks the wandering brain on a bare character, the two-probe test for a free direction, and the
 * choice of which bots wander. The brain reacts to GAME_STARTED and to trigger entries: it picks a
 * direction, writes it to the controller's two inputs and holds it for a random time before the
 * next pick. Two clocks run side by side, the Stop one second after the start and the sequence of
 * picks, and several tests pin how they overlap. Direction and inputs are separate state: Stop
 * zeroes the inputs but leaves the direction.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "content/BotBrains.h"
#include "content/DataReader.h"
#include "game/arena/PlayerController.h"
#include "game/arena/TestManager.h"
#include "game/bots/AI.h"
#include "game/bots/Bot.h"
#include "game/bots/DirectionSelector.h"
#include "game/bots/DirectionTrigger.h"
#include "game/core/EventManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class WanderingBotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bus comes first because both the character's controller and its brain listen for
    // GAME_STARTED.
    world_.CreateObject("EventManager").AddComponent<EventManager>();
    GameObject& character = world_.CreateObject("bot");
    character.SetTag("Bot");
    controller_ = &character.AddComponent<PlayerController>();
    bot_ = &character.AddComponent<Bot>();
    world_.Frame(kFrame);  // start-up: the brain takes its controller
  }
  // A collider of another object with this tag, touching the bot's character.
  void Touch(const char* tag) {
    GameObject& other = world_.CreateObject(std::string(tag) + "Volume");
    other.SetTag(tag);
    // Calls the handler directly, without a physics step, so the reaction can be read before the
    // next frame. The TestManager only stands in as a component whose object carries the tag.
    bot_->OnTriggerEnter(other.AddComponent<TestManager>());
  }
  // Vertical comes first, in the component order of currentDirection, so the two can be compared
  // directly.
  [[nodiscard]] Vec2 Inputs() const { return Vec2(controller_->Vertical, controller_->Horizontal); }
  [[nodiscard]] double Now() const { return world_.time().timeAsDouble(); }
  void RunUntil(double t) {
    while (Now() + 1e-9 < t) world_.Frame(kFrame);
  }

  World world_{5};
  World::Scope current_{world_};  // the tests call the game between frames too
  PlayerController* controller_ = nullptr;
  Bot* bot_ = nullptr;
};

struct OppositeCase {
  const char* name;
  Vec2 current;
  Vec2 opposite;
};
void PrintTo(const OppositeCase& c, std::ostream* os) {
  *os << c.name;
}

class OppositeTest : public WanderingBotTest, public ::testing::WithParamInterface<OppositeCase> {};

TEST_P(OppositeTest, ABotsBoundEntryTurnsTheRunningDirectionToItsOpposite) {
  const OppositeCase& c = GetParam();
  EXPECT_EQ(Bot::OppositeDirection(c.current), c.opposite);
  // Sets the direction without touching the inputs, so the input checks below show that the turn
  // itself writes them to the controller.
  bot_->currentDirection = c.current;
  Touch("BotsBound");
  EXPECT_EQ(bot_->currentDirection, c.opposite);
  EXPECT_EQ(controller_->Vertical, c.opposite.x) << "the first component drives Vertical";
  EXPECT_EQ(controller_->Horizontal, c.opposite.y);
}

// The opposite is a pairing, not a negation: (0.3, -0.9) goes to (-0.5, 0.9), where negating would
// give (-0.3, 0.9), and the pair leads back again. A direction outside the set, such as (0.5,
// -0.8), comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Directions, OppositeTest,
                         ::testing::Values(OppositeCase{"East", Vec2(1, 0), Vec2(-1, 0)},
                                           OppositeCase{"West", Vec2(-1, 0), Vec2(1, 0)},
                                           OppositeCase{"UpRight", Vec2(0.5f, 0.8f), Vec2(-0.5f, -0.8f)},
                                           OppositeCase{"SkewedOut", Vec2(0.3f, -0.9f), Vec2(-0.5f, 0.9f)},
                                           OppositeCase{"DownLeft", Vec2(-0.5f, -0.8f), Vec2(0.5f, 0.8f)},
                                           OppositeCase{"SkewedBack", Vec2(-0.5f, 0.9f), Vec2(0.3f, -0.9f)},
                                           OppositeCase{"StandingStill", Vec2(0, 0), Vec2(0, 0)},
                                           OppositeCase{"NotInTheSet", Vec2(0.5f, -0.8f), Vec2(0.5f, -0.8f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WanderingBotTest, GameStartRunsOneOfThreeOpeningPairsOrStandsThenStopsAfterOneSecond) {
  const double start = Now();
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  const Vec2 opening = Inputs();
  EXPECT_TRUE(opening.x == -1.0f || opening.x == 0.0f);
  EXPECT_TRUE(opening.y == -1.0f || opening.y == 0.0f);
  EXPECT_EQ(bot_->currentDirection, Vec2(0, 0)) << "the opening run is no pick";
  EXPECT_TRUE(bot_->IsInvoking("Stop"));
  // RunUntil stops on the first frame at or past its time: here frame 59, at 0.983 s, just before
  // the Stop, and below frame 62, at 1.033 s, just after it.
  RunUntil(start + 0.98);
  EXPECT_EQ(Inputs(), opening);
  RunUntil(start + 1.02);
  EXPECT_EQ(Inputs(), Vec2(0, 0));
}

TEST_F(WanderingBotTest, AnEntryInTheFirstSecondPicksAndThePendingStopStillZeroesTheInputsAtOneSecond) {
  const double start = Now();
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  RunUntil(start + 0.5);
  Touch("Hex");
  const Vec2 pick = bot_->currentDirection;
  EXPECT_NE(pick, Vec2(0, 0));
  EXPECT_EQ(Inputs(), pick);
  EXPECT_TRUE(bot_->IsInvoking("Stop"));
  const double touched = Now();
  // The pick at 0.5 s is held for at least one second, so the next cannot come before 1.5 s and
  // the zeros read here are the work of Stop alone.
  RunUntil(start + 1.02);
  EXPECT_EQ(Inputs(), Vec2(0, 0)) << "the delayed Stop stayed scheduled";
  EXPECT_EQ(bot_->currentDirection, pick);
  // It stands until the next pick, 1 to 4 s after the first.
  std::optional<double> next;
  // Watches the inputs rather than the direction, because the next pick may repeat the last one;
  // from standing still it shows all the same. The limit of 5 s ends the loop if no pick comes.
  while (!next && Now() < touched + 5.0) {
    world_.Frame(kFrame);
    if (Inputs() != Vec2(0, 0)) next = Now() - touched;
  }
  ASSERT_TRUE(next.has_value());
  EXPECT_GE(*next, 1.0 - 1e-6);
  // A pick takes effect on the first frame after its time is up, so it may come up to one frame
  // later than the longest hold.
  EXPECT_LE(*next, 4.0 + kFrame + 1e-6);
}

// The opposite of standing still is standing still, so the entry leaves the bot at zero, yet it
// still starts the sequence: the first real pick follows after one hold.
TEST_F(WanderingBotTest, ABotsBoundEntryBeforeAnyPickStandsOneToFourSecondsThenPicks) {
  Touch("BotsBound");
  EXPECT_EQ(bot_->currentDirection, Vec2(0, 0));
  EXPECT_EQ(Inputs(), Vec2(0, 0));
  const double touched = Now();
  std::optional<double> picked;
  while (!picked && Now() < touched + 5.0) {
    world_.Frame(kFrame);
    if (bot_->currentDirection != Vec2(0, 0)) picked = Now() - touched;
  }
  ASSERT_TRUE(picked.has_value());
  EXPECT_GE(*picked, 1.0 - 1e-6);
  EXPECT_LE(*picked, 4.0 + kFrame + 1e-6);
  EXPECT_EQ(Inputs(), bot_->currentDirection);
}

TEST_F(WanderingBotTest, TenPicksWithoutAContactLeaveTheTenthHeldForGood) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    world_.random().Seed(seed);
    // Replays the draws the sequence makes: a direction, then its hold, ten times.
    Random replay = world_.random();
    Vec2 tenth{0.0f};
    for (int pick = 0; pick < Bot::kPicks; ++pick) {
      tenth = bot_->directions[static_cast<std::size_t>(replay.Range(0, 6))];
      (void)replay.Range(Bot::kMinHoldSeconds, Bot::kMaxHoldSeconds);
    }
    Touch("Hex");
    RunUntil(Now() + 41.0);  // ten holds of at most 4 s
    EXPECT_EQ(bot_->currentDirection, tenth) << "seed " << seed;
    RunUntil(Now() + 60.0);
    EXPECT_EQ(bot_->currentDirection, tenth) << "seed " << seed;
    EXPECT_EQ(Inputs(), tenth);
  }
}

TEST_F(WanderingBotTest, RunningIntoABotsBoundVolumeTurnsItsCharacterBack) {
  GameObject& wall = world_.CreateObject("edge");
  wall.SetTag("BotsBound");
  wall.transform().SetPosition(Vec3(3.0f, 0.0f, 0.0f));
  auto& volume = wall.AddComponent<BoxCollider>();
  volume.SetTrigger(true);
  volume.SetSize(Vec3(0.5f, 4.0f, 4.0f));
  auto& mover = bot_->gameObject().AddComponent<CharacterController>();
  // One of the skewed pair, so the result also tells a turn from a plain negation. The steps below
  // go along x whatever the direction says, and the loop ends at the first turn, before another
  // entry could turn it back.
  bot_->currentDirection = Vec2(0.3f, -0.9f);
  for (int i = 0; i < 60 && bot_->currentDirection == Vec2(0.3f, -0.9f); ++i) {
    mover.Move(Vec3(0.1f, 0.0f, 0.0f));
    world_.Frame(kFrame);
  }
  EXPECT_EQ(bot_->currentDirection, Vec2(-0.5f, 0.9f));
  EXPECT_LT(bot_->transform().position().x, 3.0f) << "turned at the volume's face";
}

// ---------------------------------------------------------------------------- probes

struct ProbeEvent {
  int probe;  // 0 the first, 1 the second
  bool enter;
  const char* tag;
};

struct FreeCase {
  const char* name;
  std::vector<ProbeEvent> events;
  bool free;
};
void PrintTo(const FreeCase& c, std::ostream* os) {
  *os << c.name;
}

class IsFreeDirectionTest : public ::testing::TestWithParam<FreeCase> {};

TEST_P(IsFreeDirectionTest, FollowsTheLastHexEventOfEachProbe) {
  const FreeCase& c = GetParam();
  World world;
  DirectionTrigger* probes[2] = {&world.CreateObject("first").AddComponent<DirectionTrigger>(),
                                 &world.CreateObject("second").AddComponent<DirectionTrigger>()};
  DirectionSelector& selector = world.CreateObject("selector").AddComponent<DirectionSelector>();
  selector.firstTrigger = HandleOf(probes[0]);
  selector.secondTrigger = HandleOf(probes[1]);
  for (const ProbeEvent& e : c.events) {
    // Each event gets a new object, so the hex that leaves is never the one that entered: the
    // probes go by tag, not by identity.
    GameObject& other = world.CreateObject(e.tag);
    other.SetTag(e.tag);
    Component& collider = other.AddComponent<TestManager>();
    if (e.enter)
      probes[e.probe]->OnTriggerEnter(collider);
    else
      probes[e.probe]->OnTriggerExit(collider);
  }
  EXPECT_EQ(selector.IsFreeDirection(), c.free);
}

// The probes do not count: in TwoHexesOneLeft, two entries and one exit already read as free,
// because the last hex event decides. Events with other tags change nothing in either direction.
INSTANTIATE_TEST_SUITE_P(
    Events, IsFreeDirectionTest,
    ::testing::Values(
        FreeCase{"Fresh", {}, true}, FreeCase{"FirstEntered", {{0, true, "Hex"}}, false},
        FreeCase{"SecondEntered", {{1, true, "Hex"}}, false},
        FreeCase{"EnteredThenLeft", {{0, true, "Hex"}, {0, false, "Hex"}}, true},
        FreeCase{"TwoHexesOneLeft", {{1, true, "Hex"}, {1, true, "Hex"}, {1, false, "Hex"}}, true},
        FreeCase{"LeftAgainWithoutEntering", {{0, false, "Hex"}}, true},
        FreeCase{"OtherTagsIgnored", {{0, true, "Bot"}, {1, true, "Player"}}, true},
        FreeCase{"OtherTagLeavingKeepsItTaken", {{0, true, "Hex"}, {0, false, "BotsBound"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsFreeDirection, TheSecondProbeIsNotReadWhenTheFirstIsTaken) {
  World world;
  GameObject& other = world.CreateObject("hex");
  other.SetTag("Hex");
  DirectionTrigger& first = world.CreateObject("first").AddComponent<DirectionTrigger>();
  first.OnTriggerEnter(other.AddComponent<TestManager>());
  DirectionSelector& selector = world.CreateObject("selector").AddComponent<DirectionSelector>();
  selector.firstTrigger = HandleOf(first);  // no second probe at all
  EXPECT_FALSE(selector.IsFreeDirection());
}

// ---------------------------------------------------------------------------- which bots wander

TEST(WanderingBrain, TheBandsShareDecidesPerBot) {
  Random random(9);
  struct Case {
    float share;
    int low, high;  // wandering bots among 400
  };
  // A share of 0.25 gives 100 wanderers in 400 on average with a standard deviation near 9, so 70
  // to 130 leaves room for chance. The ends are exact: 0 and a negative share never wander, 1
  // always does.
  for (const Case c : {Case{0.0f, 0, 0}, Case{1.0f, 400, 400}, Case{0.25f, 70, 130}, Case{-1.0f, 0, 0}}) {
    int wandering = 0;
    for (int i = 0; i < 400; ++i) wandering += Bot::DrawWandering(random, c.share) ? 1 : 0;
    EXPECT_GE(wandering, c.low) << c.share;
    EXPECT_LE(wandering, c.high) << c.share;
  }
}

// Leaving out the whole brain block means a share of 0, but a block that is there must hold its
// wandering value, and 1.5 is refused as out of range.
TEST(WanderingBrain, TheProfilesBrainFieldIsOptionalAndChecked) {
  const auto share = [](const char* text) {
    const content::DataFile file = content::DataFile::Parse(text, "bots.json");
    return content::ReadWanderingShare(file.root());
  };
  EXPECT_EQ(share(R"({"search": {}})"), 0.0f);
  EXPECT_EQ(share(R"({"brain": {"wandering": 0.5}})"), 0.5f);
  EXPECT_THROW((void)share(R"({"brain": {"wandering": 1.5}})"), content::DataError);
  EXPECT_THROW((void)share(R"({"brain": {}})"), content::DataError);
}

TEST_F(WanderingBotTest, AGivenWanderingBrainSteersWhileTheTileSeekerNeverStarts) {
  GameObject& character = world_.CreateObject("spawned");
  character.SetTag("Bot");
  character.AddComponent<PlayerController>();
  AI& ai = character.AddComponent<AI>();
  // Has to happen before the first frame, while the tile-seeker has not started: it then neither
  // listens for GAME_STARTED nor draws a direction. Had it subscribed, the listener count below
  // would be 5 instead of 4.
  Bot::TakeOver(character);
  Bot::TakeOver(character);  // twice: still one Bot
  world_.Frame(kFrame);
  std::vector<Bot*> bots;
  character.GetComponents(bots);
  ASSERT_EQ(bots.size(), 1u);
  Bot* bot = bots.front();
  EXPECT_FALSE(ai.enabled());
  EXPECT_EQ(EventManager::Instance->ListenerCount(EventKind::GAME_STARTED), 4u)
      << "the two Bots and their two characters, not the switched-off tile-seeker";
  EventManager::Instance->TriggerEvent(EventKind::GAME_STARTED);
  EXPECT_TRUE(bot->IsInvoking("Stop"));
  EXPECT_EQ(ai.decidedDir, Vec2(0, 0));
}

}  // namespace
}  // namespace crumble
