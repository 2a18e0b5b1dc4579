// A stored look or trophy count the game did not write itself: the player is dressed in the default
// look with one log line, the store keeps its value, and the bots' strength reads the trophies the
// way the profile does.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "game/arena/CharactersManager.h"
#include "game/core/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rendering.h"
#include "support/CaseNames.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

// The variant makes the stored type part of the case, because the same key can hold an integer
// where the game expects text.
struct StoredLookCase {
  const char* what;
  std::variant<int, std::string> stored;
};

// gtest finds this by argument-dependent lookup and prints the short name when a case fails, where
// it would otherwise dump the struct's raw bytes.
void PrintTo(const StoredLookCase& c, std::ostream* os) {
  *os << c.what;
}

class StoredLook : public testing::GameFixture, public ::testing::WithParamInterface<StoredLookCase> {};

TEST_P(StoredLook, ThatNamesNoLookWearsTheDefaultWithOneLine) {
  const StoredLookCase& c = GetParam();
  if (const int* i = std::get_if<int>(&c.stored))
    prefs().SetInt("currentSkinName", *i);
  else
    prefs().SetString("currentSkinName", std::get<std::string>(c.stored));
  // Capture starts after the value is stored and before Load, so a line written while the look is
  // being read is counted.
  LogCapture log;
  Load();
  Frames(1);

  GameObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(CharactersManager::Instance->currentSkinName, "stickman_white");
  EXPECT_EQ(player->GetComponentInChildren<SkinnedMeshRenderer>()->material()->name, "stickman_white");
  int lines = 0;
  // A line that mentions the key adds 1 however often it does so, which makes a second warning
  // fail the test just as a missing one does.
  for (const std::string& line : log.lines()) lines += line.find("currentSkinName") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // The value is read back with the type it was stored as. The -1 fallback differs from the stored
  // 7, so a key that had been deleted would fail the check.
  if (const auto* s = std::get_if<std::string>(&c.stored))
    EXPECT_EQ(prefs().GetString("currentSkinName"), *s) << "kept until the shop picks a look";
  else
    EXPECT_EQ(prefs().GetInt("currentSkinName", -1), std::get<int>(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLook,
    ::testing::Values(StoredLookCase{"Unknown", std::string("no_such_look")},
                      StoredLookCase{"StickmanWithoutAColour", std::string("stickman_purple")},
                      StoredLookCase{"Empty", std::string()},
                      StoredLookCase{"WrongCase", std::string("Zombie")},
                      StoredLookCase{"Long", std::string(100000, 'z')}, StoredLookCase{"AnInteger", 7}),
    [](const auto& info) { return std::string(info.param.what); });

class KnownLook : public testing::GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(KnownLook, IsWornWithoutALogLine) {
  prefs().SetString("currentSkinName", GetParam());
  LogCapture log;
  Load();
  Frames(1);
  EXPECT_EQ(CharactersManager::Instance->currentSkinName, GetParam());
  EXPECT_FALSE(log.Contains("currentSkinName"));
}

INSTANTIATE_TEST_SUITE_P(Looks, KnownLook,
                         ::testing::Values("stickman_red", "stickman_orange", "zombie", "bandit"),
                         ValueNamed());

struct StoredTrophies : testing::GameFixture {};

TEST_F(StoredTrophies, StoredAsDecimalTextSetTheBotsStrengthAsTheProfileReadsThem) {
  // The count goes in as text, and both readers have to arrive at the number 15: GameManager
  // returns it, and CharactersManager holds the matching Gold.
  prefs().SetString("Rank", "15");
  Load();
  Frames(1);
  EXPECT_EQ(GameManager::Instance->Rank(), 15);
  EXPECT_EQ(CharactersManager::Instance->rank, Ranks::Gold);
}

}  // namespace
}  // namespace crumble
