/*
 * Drives GameManager through a loaded round and checks what comes out of it: state, analytics
 * lines, sounds, camera and stored profile. Round tests raise events or start the intro and then
 * let simulated time pass, while Counter components record how often an event was raised. Profile
 * tests put values into the store before Load, because they are read at that point, and then check
 * both the getters and what each change writes back.
 */
#include <gtest/gtest.h>

#include "game/arena/CameraFollow.h"
#include "game/arena/PlayerController.h"
#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Camera.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

using Json = nlohmann::ordered_json;

// Counts the raises of one kind.
class Counter : public Component {
 public:
  explicit Counter(EventKind kind) : kind_(kind) {}
  // Subscribes when added, so raises made before the counter existed are not counted.
  void OnEnable() override { EventManager::Subscribe(kind_, *this, &Counter::Hit); }
  void OnDisable() override { EventManager::Unsubscribe(kind_, *this, &Counter::Hit); }
  void Hit() { ++hits; }
  int hits = 0;

 private:
  EventKind kind_;
};

struct RoundTest : testing::GameFixture {
  GameManager& gm() const { return *GameManager::Instance; }
  Counter& Count(EventKind kind) { return world.CreateObject("counter").AddComponent<Counter>(kind); }
  // The analytics lines written after the ones already there.
  std::vector<Json> LinesAfter(std::size_t before) const {
    // The argument must be a count taken earlier from this same log; a larger one would put the
    // start past the end.
    auto lines = AnalyticsLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
  }
  // Builds the six lines that one finished round has to write, in order: the round for two
  // services, the result for the same two, the level summary and the upload. The session number is
  // the count after this round, so it is 5 when 4 was stored. ordered_json keeps the order of
  // keys, so that is compared as well.
  static std::vector<Json> EndOfRound(const char* result, int sessions) {
    return {Json::parse(R"({"service":"engine","event":"roundsPlayed"})"),
            Json::parse(R"({"service":"social","event":"roundsPlayed","value":)" + std::to_string(sessions) +
                        "}"),
            Json::parse(std::string(R"({"service":"engine","event":")") + result + "\"}"),
            Json::parse(std::string(R"({"service":"social","event":")") + result + "\"}"),
            Json::parse(
                std::string(R"({"service":"statistics","event":"level_finish","params":{"level_number":1,)") +
                R"("level_name":"level","level_count":)" + std::to_string(sessions) + R"(,"result":")" +
                result + R"(","time":0,"level_random":0,"progress":100}})"),
            Json::parse(R"({"service":"statistics","upload":true})")};
  }
};

TEST_F(RoundTest, AWinReportsOnceInOrderAndMovesTheCamera) {
  Load();
  Frames(3);  // the social SDK finishes starting on the frame after it was asked
  // Taken once start-up is over, so its lines stay out of the comparison.
  const std::size_t before = AnalyticsLines().size();
  Camera* cam = world.FindObjectOfType<Camera>();
  ASSERT_NE(cam, nullptr);
  const float z = cam->transform().position().z;

  EventManager::Instance->TriggerEvent(EventKind::ON_WIN);
  // The repeat must add no analytics line, no session and no sound.
  EventManager::Instance->TriggerEvent(EventKind::ON_WIN);
  EXPECT_EQ(gm().State(), GameManager::GameState::Win);
  EXPECT_EQ(LinesAfter(before), EndOfRound("win", 1));
  EXPECT_EQ(prefs().GetInt("SessionsCount"), 1);
  EXPECT_EQ(PlayedClips(), std::vector<std::string>{"win"}) << "the second ON_WIN plays nothing";
  EXPECT_TRUE(gm().confettiParticles->activeSelf());
  // With following switched off, the camera's own move at the end of the round is not overridden.
  EXPECT_FALSE(cam->gameObject().GetComponent<CameraFollow>()->enabled());

  // Long enough for the camera to reach its final field of view and to move 1.5 along z.
  Seconds(1.1);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 30.0f);
  EXPECT_NEAR(cam->transform().position().z, z + 1.5f, 1e-4);
}

TEST_F(RoundTest, ALossReportsOnceAndTheDiedSoundFollowsTheWaterDropBySecond) {
  prefs().SetInt("SessionsCount", 4);
  Load();
  Frames(3);
  const std::size_t before = AnalyticsLines().size();
  mixer().ClearLog();

  EventManager::Instance->TriggerEvent(EventKind::ON_DIED);
  EventManager::Instance->TriggerEvent(EventKind::ON_DIED);
  EXPECT_EQ(gm().State(), GameManager::GameState::Loose);
  EXPECT_EQ(LinesAfter(before), EndOfRound("lose", 5));
  Seconds(1.5);
  const auto& log = mixer().log();
  ASSERT_EQ(PlayedClips(), (std::vector<std::string>{"waterDrop", "died"}));
  // A delay can only end on a frame, so it may be off by up to one frame of 1/60 s.
  EXPECT_NEAR(log[1].gameTime - log[0].gameTime, 1.0, 1.0 / 60.0 + 1e-9);
  EXPECT_EQ(prefs().GetInt("SessionsCount"), 5);
}

TEST_F(RoundTest, ALostRoundIsStillWonOnlyByTheGuardOfItsOwnState) {
  // The guards only test their own end state: a loss then a win moves on to Win (the roster is what
  // keeps a lost round from being won), and both are counted.
  Load();
  EventManager::Instance->TriggerEvent(EventKind::ON_DIED);
  EventManager::Instance->TriggerEvent(EventKind::ON_WIN);
  EXPECT_EQ(gm().State(), GameManager::GameState::Win);
  // Nothing was stored, so the count goes from 0 to 1 with the loss and to 2 with the win.
  EXPECT_EQ(gm().SessionsCount(), 2);
}

TEST_F(RoundTest, TheIntroStartsPlayFourSecondsAfterTheStart) {
  Load();
  Frames(2);
  Counter& countdown = Count(EventKind::COUNTDOWN_STARTED);
  Counter& started = Count(EventKind::GAME_STARTED);
  Camera* cam = world.FindObjectOfType<Camera>();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
  gm().GameStart();
  EXPECT_EQ(gm().State(), GameManager::GameState::Countdawn);
  EXPECT_EQ(countdown.hits, 1);
  // Together with the 0.2 s further down this brackets the four seconds: nothing has started at
  // 3.9 s, and play has begun by 4.1 s.
  Seconds(3.9);
  EXPECT_EQ(started.hits, 0);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
  std::vector<PlayerController*> characters;
  world.FindObjectsOfType(characters);
  // The checks after this use the first element, which an empty list does not have.
  ASSERT_FALSE(characters.empty());
  EXPECT_FALSE(characters.front()->canMove);
  Seconds(0.2);
  EXPECT_EQ(gm().State(), GameManager::GameState::Game);
  EXPECT_EQ(started.hits, 1);
  EXPECT_TRUE(characters.front()->canMove);
}

struct ProfileTest : testing::GameFixture {
  GameManager& gm() const { return *GameManager::Instance; }
};

TEST_F(ProfileTest, AnEmptyStoreGivesTheFirstLaunchProfile) {
  Load();
  Frames(1);
  EXPECT_EQ(gm().Money(), 0);
  EXPECT_TRUE(gm().SoundsOn());
  EXPECT_EQ(gm().PlayerName(), "Player");
  EXPECT_EQ(gm().Rank(), 0);
  EXPECT_EQ(gm().SessionsCount(), 0);
  EXPECT_TRUE(gm().NamesOn());
  EXPECT_EQ(gm().State(), GameManager::GameState::Menu);
}

TEST_F(ProfileTest, StoredValuesAreReadBack) {
  prefs().SetInt("Money", 350);
  prefs().SetInt("SoundsOn", 1);
  prefs().SetString("PlayerName", "Ada");
  prefs().SetInt("Rank", 9);
  prefs().SetInt("SessionsCount", 12);
  prefs().SetInt("NamesOn", 0);
  Load();
  Frames(1);
  EXPECT_EQ(gm().Money(), 350);
  EXPECT_FALSE(gm().SoundsOn());
  EXPECT_EQ(gm().PlayerName(), "Ada");
  EXPECT_EQ(gm().Rank(), 9);
  EXPECT_EQ(gm().SessionsCount(), 12);
  EXPECT_FALSE(gm().NamesOn());
}

struct ToggleCase {
  const char* name;
  // An absent value differs from a stored 0: for the names switch, absent means on and 0 means
  // off.
  std::optional<int> stored;  // the value before the scene loads; none: missing
  const char* key;
  // Chooses both the getter and the toggle, so it has to agree with the key.
  bool sound;  // which switch is toggled
  bool onBefore;
  int storedAfter;  // what the toggle writes
};

void PrintTo(const ToggleCase& c, std::ostream* os) {
  *os << c.name;
}

class ToggleTest : public ProfileTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTest, StoresTheDocumentedValue) {
  const ToggleCase& c = GetParam();
  if (c.stored) prefs().SetInt(c.key, *c.stored);
  Load();
  Frames(1);
  auto on = [&] { return c.sound ? gm().SoundsOn() : gm().NamesOn(); };
  EXPECT_EQ(on(), c.onBefore);
  if (c.sound)
    gm().ToggleSound();
  else
    gm().ToggleNames();
  EXPECT_EQ(on(), !c.onBefore);
  // The fallback of -1 tells a toggle that wrote nothing from one that stored 0.
  EXPECT_EQ(prefs().GetInt(c.key, -1), c.storedAfter);
}

// For sound, a missing key is on and any non-zero value is off, so 7 reads as off and toggling
// stores 0. For names, a missing key is on while 0 and 2 are off, and toggling from either stores
// 1. An odd value is therefore replaced by a plain 0 or 1 at the first toggle.
INSTANTIATE_TEST_SUITE_P(
    Switches, ToggleTest,
    ::testing::Values(ToggleCase{"SoundDefaultOff", std::nullopt, "SoundsOn", true, true, 1},
                      ToggleCase{"SoundOffOn", 1, "SoundsOn", true, false, 0},
                      ToggleCase{"SoundAnyNonZeroIsOff", 7, "SoundsOn", true, false, 0},
                      ToggleCase{"NamesDefaultOff", std::nullopt, "NamesOn", false, true, 0},
                      ToggleCase{"NamesOffOn", 0, "NamesOn", false, false, 1},
                      ToggleCase{"NamesOtherValueIsOff", 2, "NamesOn", false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, MoneyChangesAreStoredAtOnceAndAnnouncedOnce) {
  prefs().SetInt("Money", 200);
  Load();
  Frames(1);
  // Added after loading, so only the changes made below are counted.
  Counter& updates = world.CreateObject("counter").AddComponent<Counter>(EventKind::UPDATE_MONEY);
  gm().AddMoney(150);
  EXPECT_EQ(prefs().GetInt("Money"), 350);
  EXPECT_EQ(updates.hits, 1);
  gm().SubstractMoney(300);
  EXPECT_EQ(gm().Money(), 50);
  // Only 50 is left, so taking 300 stops at 0. The change is still stored and announced, which
  // makes this the third update.
  gm().SubstractMoney(300);
  EXPECT_EQ(gm().Money(), 0) << "never below zero";
  EXPECT_EQ(prefs().GetInt("Money"), 0);
  EXPECT_EQ(updates.hits, 3);
  gm().AddRank(1);
  gm().SavePlayerName("Zed");
  EXPECT_EQ(prefs().GetInt("Rank"), 1);
  EXPECT_EQ(prefs().GetString("PlayerName"), "Zed");
  EXPECT_EQ(updates.hits, 3) << "rank and name raise nothing";
}

}  // namespace
}  // namespace crumble
