/*
 * Runs the bot roster in a built scene and checks which bots come, what profile, name and brain
 * they carry, and when their deaths win the round. Apart from the name-pool test, the tests take
 * one path: prepare the bot data, hand it to a RosterWorld, raise GameStart, run the clock, then
 * read bots, labels and events. Timing matters throughout, because bots come 0.1 s apart and play
 * starts only seconds after the press. The data must be complete before the RosterWorld is made,
 * since its constructor builds the scene from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/bots/Bot.h"
#include "game/bots/RosterWorld.h"
#include "game/screens/UIManager.h"
#include "platform/ui/Text.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

using testing::FiveProfiles;
using testing::RosterWorld;

constexpr double kPress = 0.2;

// ============================================================================ spawning

class SpawnTest : public ::testing::TestWithParam<int> {};

TEST_P(SpawnTest, OneBotPerPointCountedUpThenNamedAfterTheLast) {
  const int n = GetParam();
  RosterWorld w(FiveProfiles(n));
  w.RunUntil(kPress);
  const double pressedAt = w.world.time().timeAsDouble();
  w.game().GameStart();
  // Read straight after GameStart with no frame in between, so the list starts at 1, or at 0
  // without spawn points. Later only changed values are appended, so two bots made in one frame
  // would leave a gap in 1, 2, ... n.
  std::vector<int> counts{w.roster().BotsLeft()};
  bool namedEarly = false;
  // With n = 5 the last bot comes at 0.6 s and the names at 0.7 s, so the loop below stops just
  // short of 0.7. With n = 0 the limit is 0.2 s, the press itself, and the loop body never runs.
  const double lastSpawn = kPress + 0.1 * (n - 1);
  // Up to the last frame before the naming is due.
  while (w.world.time().timeSinceLevelLoad() + testing::kFrame < lastSpawn + 0.1 - 1e-6) {
    w.world.Frame(testing::kFrame);
    if (counts.back() != w.roster().BotsLeft()) counts.push_back(w.roster().BotsLeft());
    for (const AI* bot : w.Bots()) namedEarly |= !RosterWorld::LabelOf(*bot).empty();
  }
  w.Run(0.2);

  std::vector<int> expected;
  for (int i = 1; i <= n; ++i) expected.push_back(i);
  if (n == 0) expected.push_back(0);
  EXPECT_EQ(counts, expected) << "the first bot is made inside the raise, then one every 0.1 s";
  ASSERT_EQ(static_cast<int>(w.Bots().size()), n);
  std::vector<double> sounds;  // when the spawn sound started, in tenths of a second after the press
  for (const PlayRecord& r : w.mixer->log())
    if (r.clip == "spawn") sounds.push_back(std::round((r.gameTime - pressedAt) * 10.0));
  // Bot i comes i tenths of a second after the press, so its index is also its expected sound
  // time: five bots give 0, 2, 4.
  std::vector<double> evenBots;
  for (int i = 0; i < n; i += 2) evenBots.push_back(i);
  EXPECT_EQ(sounds, evenBots) << "only the first, third, fifth ... bot";
  EXPECT_FALSE(namedEarly) << "names are handed out 0.1 s after the last bot";
  const std::set<std::string> pool(w.data.names.begin(), w.data.names.end());
  // The spawn points differ in x (0, 1, 2, ...), so n distinct values mean that no point was used
  // twice.
  std::set<float> xs;
  for (const AI* bot : w.Bots()) {
    EXPECT_TRUE(pool.contains(RosterWorld::LabelOf(*bot)));
    const Transform& t = bot->transform();
    EXPECT_EQ(t.parent(), &w.roster().transform());
    xs.insert(t.localPosition().x);
    ASSERT_EQ(t.childCount(), 3u) << "ground, spawn effect, label";
    EXPECT_EQ(t.GetChild(1).localPosition(), BotsManager::kSpawnEffectOffset);
  }
  EXPECT_EQ(static_cast<int>(xs.size()), n) << "every spawn point took one bot";
  EXPECT_EQ(UIManager::instance->botsCountText->text, std::to_string(n));
}

INSTANTIATE_TEST_SUITE_P(Points, SpawnTest, ::testing::Values(0, 1, 2, 5, 20),
                         [](const auto& info) { return "n" + std::to_string(info.param); });

// ============================================================================ profiles

struct ProfileCase {
  const char* name;
  int rankPoints;
  int overrideIndex;   // -1: none; 5: a profile that is not one of the five
  float searchRadius;  // of the profile every bot got
  const char* label;   // the debug label afterwards
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileTest, EveryBotGetsTheProfileOfTheTrophyLevelOrTheOverride) {
  const ProfileCase& c = GetParam();
  content::BotsData data = FiveProfiles(3);
  if (c.overrideIndex >= 0 && c.overrideIndex < 5) data.setProfileAll = data.profiles[c.overrideIndex];
  // Index 5 makes a new profile object outside the list, equal to the first except for a radius
  // that none of the five has.
  if (c.overrideIndex == 5) {
    BotProfile foreign = *data.profiles[0];
    foreign.searchRadius = 9.0f;
    data.setProfileAll = std::make_shared<const BotProfile>(foreign);
  }
  RosterWorld w(std::move(data), c.rankPoints);
  // A text that no level is expected to write, so an untouched label can be told from one the
  // roster has set.
  w.debugLabel->text = "scene";
  w.game().GameStart();
  w.Run(0.5);
  ASSERT_EQ(w.Bots().size(), 3u);
  for (const AI* bot : w.Bots()) EXPECT_EQ(bot->searchRadius, c.searchRadius);
  EXPECT_EQ(w.debugLabel->text, c.label);
}

// The radius is the profile's index plus one, so it shows which profile was taken. 20 and 21
// points sit on either side of one border: the third profile, then the fourth. In
// OverrideOfTheFive the 28 points alone would give radius 5; the override at index 2 makes it 3,
// and the label follows the override.
INSTANTIATE_TEST_SUITE_P(Levels, ProfileTest,
                         ::testing::Values(ProfileCase{"Bronze", 0, -1, 1.0f, "bronze"},
                                           ProfileCase{"Silver", 7, -1, 2.0f, "silver"},
                                           ProfileCase{"GoldTop", 20, -1, 3.0f, "gold"},
                                           ProfileCase{"PlatinumReadsDiamond", 21, -1, 4.0f, "diamond"},
                                           ProfileCase{"DiamondReadsChallenger", 28, -1, 5.0f, "challenger"},
                                           ProfileCase{"CappedAtDiamond", 1000, -1, 5.0f, "challenger"},
                                           ProfileCase{"OverrideOfTheFive", 28, 2, 3.0f, "gold"},
                                           ProfileCase{"ForeignOverrideKeepsTheLabel", 0, 5, 9.0f, "scene"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ============================================================================ brains

// Every profile of FiveProfiles(n) with the same wandering share.
content::BotsData WanderingShare(int spawnPoints, float share) {
  content::BotsData d = FiveProfiles(spawnPoints);
  // The profiles are shared and const, so a changed one is made as a copy and swapped in. The loop
  // takes the pointer by reference, or the swap would be lost.
  for (BotProfileRef& p : d.profiles) {
    BotProfile copy = *p;
    copy.wanderingShare = share;
    p = std::make_shared<const BotProfile>(copy);
  }
  return d;
}

// For each bot in spawn order, whether it wanders; every bot keeps its AI, which is switched off
// exactly when a Bot drives it.
std::vector<bool> Wanderers(const RosterWorld& w) {
  std::vector<bool> wandering;
  for (const AI* ai : w.Bots()) {
    const bool hasBot = ai->gameObject().GetComponent<Bot>() != nullptr;
    EXPECT_EQ(ai->enabled(), !hasBot) << "a wanderer's tile-seeker is off, a tile-seeker has no Bot";
    wandering.push_back(hasBot);
  }
  return wandering;
}

struct BrainCase {
  const char* name;
  float share;
  int lowWanderers, highWanderers;  // of 20 bots, both ends included
};

void PrintTo(const BrainCase& c, std::ostream* os) {
  *os << c.name;
}

class BrainTest : public ::testing::TestWithParam<BrainCase> {};

TEST_P(BrainTest, TheBandsShareSaysWhichBrainEachBotCarries) {
  const BrainCase& c = GetParam();
  RosterWorld w(WanderingShare(20, c.share));
  w.game().GameStart();
  // The run must also end before the wanderers' Stop, due one second after the start of play, has
  // fired: the IsInvoking check below needs it still pending.
  w.Run(4.2);  // past GAME_STARTED
  ASSERT_EQ(w.Bots().size(), 20u);
  const std::vector<bool> wandering = Wanderers(w);
  const int n = static_cast<int>(std::count(wandering.begin(), wandering.end(), true));
  EXPECT_GE(n, c.lowWanderers);
  EXPECT_LE(n, c.highWanderers);
  for (const AI* ai : w.Bots()) {
    EXPECT_EQ(ai->searchRadius, 1.0f) << "every bot takes the band's profile, whatever its brain";
    EXPECT_FALSE(RosterWorld::LabelOf(*ai).empty()) << "and a name";
    const Bot* bot = ai->gameObject().GetComponent<Bot>();
    if (!bot) continue;
    EXPECT_TRUE(bot->IsInvoking("Stop")) << "the wanderer heard the start of play";
    // Switched off before its start-up, the tile-seeker never drew an opening direction.
    EXPECT_EQ(ai->decidedDir, Vec2(0.0f));
  }
}

INSTANTIATE_TEST_SUITE_P(Shares, BrainTest,
                         ::testing::Values(BrainCase{"NoneWander", 0.0f, 0, 0},
                                           BrainCase{"AllWander", 1.0f, 20, 20},
                                           BrainCase{"AShareOfThem", 0.5f, 3, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrainTest, AShareIsDrawnPerBotFromTheSeededGenerator) {
  const auto pattern = [](std::uint32_t seed) {
    RosterWorld w(WanderingShare(20, 0.5f));
    // Seeded after the scene is built and before GameStart, so draws made while building cannot
    // shift the sequence the spawning sees. The run of 2.5 s then covers all twenty bots, the last
    // of which comes 1.9 s after the press.
    w.world.random().Seed(seed);
    w.game().GameStart();
    w.Run(2.5);
    return Wanderers(w);
  };
  const std::vector<bool> a = pattern(3);
  EXPECT_EQ(pattern(3), a) << "one seed, one choice of wanderers";
  bool differs = false;
  for (std::uint32_t seed = 4; seed < 12 && !differs; ++seed) differs = pattern(seed) != a;
  EXPECT_TRUE(differs) << "the choice follows the generator, not the spawn point";
}

// Band and override are set to opposite extremes, 0 and 1, so four wanderers out of four can only
// come from the override.
TEST(BrainTest, TheOverridesShareWinsOverTheBands) {
  content::BotsData data = WanderingShare(4, 0.0f);
  BotProfile all = *data.profiles[0];
  all.wanderingShare = 1.0f;
  data.setProfileAll = std::make_shared<const BotProfile>(all);
  RosterWorld w(std::move(data));
  w.game().GameStart();
  w.Run(0.5);
  EXPECT_EQ(Wanderers(w), std::vector<bool>(4, true));
}

// ============================================================================ winning

struct WinCase {
  const char* name;
  bool playStarted;  // the deaths come after GAME_STARTED
  bool playerDied;   // the player died before the bots
  int deaths;
  int botsLeft;
  int wins;
};

void PrintTo(const WinCase& c, std::ostream* os) {
  *os << c.name;
}

class WinTest : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinTest, OnlyTheLastBotsDeathWinsAndOnlyOnce) {
  const WinCase& c = GetParam();
  RosterWorld w(FiveProfiles(3));
  w.game().GameStart();
  // Both runs pass the end of spawning, about 0.3 s after the press, so the deaths meet a finished
  // roster.
  w.Run(c.playStarted ? 4.2 : 0.5);
  if (c.playerDied) w.Raise(EventKind::ON_DIED);
  std::vector<int> winsAfter;
  for (int k = 0; k < c.deaths; ++k) {
    w.Raise(EventKind::ON_BOT_DIED);
    winsAfter.push_back(w.ends->wins);
  }
  EXPECT_EQ(w.roster().BotsLeft(), c.botsLeft) << "never clamped at 0";
  EXPECT_EQ(w.ends->wins, c.wins);
  // The list below is written for three bots and four deaths, so a new winning case needs four
  // deaths too. The count goes 2, 1, 0, -1: the win comes at 0 and the fourth death adds none.
  if (c.wins > 0) {
    EXPECT_EQ(winsAfter, (std::vector<int>{0, 0, 1, 1})) << "the third death of three bots";
  }
}

INSTANTIATE_TEST_SUITE_P(States, WinTest,
                         ::testing::Values(WinCase{"DuringPlay", true, false, 4, -1, 1},
                                           WinCase{"DuringCountdown", false, false, 4, -1, 1},
                                           WinCase{"AfterThePlayerDied", true, true, 3, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A round whose bots all fell in the countdown is won there, and the end of the intro does not start
// play over the win panel.
TEST(WinTest, ARoundWonInTheCountdownStaysWon) {
  RosterWorld w(FiveProfiles(3));
  int playStarts = 0;
  // Counts the starts of play in the test's own variable. The pointer is set only after the
  // component has been added, so the probe has to be complete before GameStart sets off the
  // countdown.
  struct PlayProbe : Component {
    int* starts = nullptr;
    void OnEnable() override { EventManager::Subscribe(EventKind::GAME_STARTED, *this, &PlayProbe::Started); }
    void OnDisable() override {
      EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &PlayProbe::Started);
    }
    void Started() { ++*starts; }
  };
  w.world.CreateObject("PlayProbe").AddComponent<PlayProbe>().starts = &playStarts;
  w.game().GameStart();
  w.Run(0.5);
  for (int k = 0; k < 3; ++k) w.Raise(EventKind::ON_BOT_DIED);
  ASSERT_EQ(w.game().State(), GameManager::GameState::Win);
  w.Run(4.0);
  EXPECT_EQ(w.game().State(), GameManager::GameState::Win);
  EXPECT_EQ(playStarts, 0);
  EXPECT_EQ(w.ends->wins, 1);
}

// Deaths while bots are still being spawned: a count of 0 then is no win, since more bots come; when
// the last bot is gone before the roster has finished, the win comes as it finishes.
TEST(WinTest, DeathsWhileBotsAreStillComingWinOnlyOnceTheLastHasComeAndGone) {
  RosterWorld w(FiveProfiles(3));
  w.game().GameStart();  // bot 0 at once, bot 1 at 0.1 s, bot 2 at 0.2 s; the spawn ends at 0.3 s
  w.Raise(EventKind::ON_BOT_DIED);
  EXPECT_EQ(w.roster().BotsLeft(), 0);
  EXPECT_EQ(w.ends->wins, 0) << "two bots are still to come";
  // Bots 1 and 2 are in by now and the count has gone 1, 0, 2, while the roster has yet to finish.
  w.RunUntil(0.25);
  ASSERT_EQ(w.roster().BotsLeft(), 2);
  w.Raise(EventKind::ON_BOT_DIED);
  w.Raise(EventKind::ON_BOT_DIED);
  EXPECT_EQ(w.ends->wins, 0) << "the roster has not finished yet";
  w.RunUntil(0.5);
  EXPECT_EQ(w.ends->wins, 1);
  EXPECT_EQ(w.game().State(), GameManager::GameState::Win);
}

// The count is 0 here without a single death, also when the roster finishes. That must not pass
// for a win: the round goes on into play.
TEST(WinTest, AnEmptyRosterNeverWins) {
  RosterWorld w(FiveProfiles(0));
  w.game().GameStart();
  w.Run(4.2);
  EXPECT_EQ(w.roster().BotsLeft(), 0);
  EXPECT_TRUE(w.Bots().empty());
  EXPECT_EQ(w.game().State(), GameManager::GameState::Game);
}

// ============================================================================ names

class EnglishNameTest : public ::testing::TestWithParam<int> {};

TEST_P(EnglishNameTest, NeverPastTheLastEnglishName) {
  content::BotsData data = FiveProfiles(0);
  data.names.clear();
  // Each name is its own index as text, so a drawn name parsed back into a number shows how far
  // into the pool the draw reached. The default names start with a letter, which stoi would
  // reject, hence the clear above.
  for (int i = 0; i < GetParam(); ++i) data.names.push_back(std::to_string(i));
  RosterWorld w(std::move(data));
  int highest = -1;
  for (int k = 0; k < 20000; ++k) highest = std::max(highest, std::stoi(w.roster().GetRandomEnglishName()));
  EXPECT_EQ(highest, 679);
  int highestAny = -1;
  for (int k = 0; k < 20000; ++k) highestAny = std::max(highestAny, std::stoi(w.roster().GetRandomName()));
  EXPECT_EQ(highestAny, GetParam() - 1) << "any name draws over the whole pool";
}

// The English names end at index 679, so 681 is the smallest pool with a name beyond them: a limit
// one too high would show up as 680.
INSTANTIATE_TEST_SUITE_P(Pools, EnglishNameTest, ::testing::Values(681, 800, 5000), ValueNamed("Names"));

}  // namespace
}  // namespace crumble
