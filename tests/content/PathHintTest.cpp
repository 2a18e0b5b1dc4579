// The countdown says which tiles keep the player safe on the path run, and only there: the hint is on
// the countdown panel while it shows, on the path run's floor, and nowhere on the hexagon arena's.
#include <gtest/gtest.h>

#include <string>

#include "content/ArenaChoice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

struct HintCase {
  const char* name;
  const char* arena;
  bool hinted;
};

class PathHintTest : public testing::GameFixture, public ::testing::WithParamInterface<HintCase> {
 protected:
  [[nodiscard]] bool Shown(const std::string& path) {
    GameObject* o = FindByPath(world, path).object();
    return o && o->activeInHierarchy();
  }
};

TEST_P(PathHintTest, TheCountdownShowsThePathHintOnThePathRunAlone) {
  const HintCase& c = GetParam();
  prefs().SetString(std::string(content::kArenaKey), c.arena);
  Load();
  Seconds(0.6);
  EXPECT_FALSE(Shown("countDawnPanel/pathHint")) << "not over the menu";
  GameObject* start = FindByPath(world, "startButton").object();
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->GetComponent<Button>()->Click());
  Seconds(0.5);
  ASSERT_TRUE(Shown("countDawnPanel")) << "the countdown runs";
  EXPECT_EQ(Shown("countDawnPanel/pathHint"), c.hinted);
  if (c.hinted) {
    GameObject* title = FindByPath(world, "countDawnPanel/pathHint/pathHintTitle").object();
    ASSERT_NE(title, nullptr);
    const Text* text = title->GetComponentInChildren<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "STAY ON THE ORANGE PATH!");
  }
  Seconds(4.0);  // play has begun
  EXPECT_FALSE(Shown("countDawnPanel/pathHint")) << "gone with the countdown";
}

INSTANTIATE_TEST_SUITE_P(Arenas, PathHintTest,
                         ::testing::Values(HintCase{"PathRun", "path", true},
                                           HintCase{"HexArena", "hex", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble
