/*
 * Looks up objects by slash-separated paths in a fixed tree and checks the whole PathMatch,
 * including its behaviour on no match and on several. The last name in a path is the object's own
 * and the earlier ones must occur among its ancestors in that order, with gaps allowed. The tree
 * repeats closeButton and claimButton on purpose, so that ancestors or activation decide which one
 * is meant.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

// Canvas
//   Menu
//     settingsPanel
//       closeButton        (a)
//   DailyRewards
//     window
//       closeButton        (b)
//     claimButton
//   Shop                   (inactive)
//     claimButton
class FindByPathTest : public ::testing::Test {
 protected:
  FindByPathTest() {
    GameObject& canvas = Add("Canvas", nullptr);
    GameObject& menu = Add("Menu", &canvas);
    menuClose = &Add("closeButton", &Add("settingsPanel", &menu));
    GameObject& daily = Add("DailyRewards", &canvas);
    dailyClose = &Add("closeButton", &Add("window", &daily));
    dailyClaim = &Add("claimButton", &daily);
    GameObject& shop = Add("Shop", &canvas);
    Add("claimButton", &shop);
    // Hiding the parent is enough to take its claimButton out of the results, though the button
    // itself was not deactivated.
    shop.SetActive(false);
  }
  // A null parent makes a root object.
  GameObject& Add(const char* name, GameObject* parent) {
    return CreateUiObject(world, name, parent ? &parent->transform() : nullptr);
  }
  World world;
  GameObject* menuClose;
  GameObject* dailyClose;
  GameObject* dailyClaim;
};

TEST_F(FindByPathTest, NamesWithAncestorsInOrder) {
  // Expected lists are in tree order, and the comparison depends on it. "Canvas/closeButton" skips
  // over Menu and settingsPanel and so finds both buttons. A path with an empty part, as in a
  // leading, doubled or trailing slash, matches nothing.
  const std::vector<std::pair<const char*, std::vector<GameObject*>>> cases = {
      {"claimButton", {dailyClaim}},  // the shop's one is inactive
      {"DailyRewards/closeButton", {dailyClose}},
      {"DailyRewards/window/closeButton", {dailyClose}},
      {"Canvas/DailyRewards/closeButton", {dailyClose}},
      {"Menu/closeButton", {menuClose}},
      {"closeButton", {menuClose, dailyClose}},
      {"Canvas/closeButton", {menuClose, dailyClose}},
      {"window/DailyRewards/closeButton", {}},  // ancestors out of order
      {"Shop/claimButton", {}},
      {"Menu/claimButton", {}},
      {"nothing", {}},
      {"", {}},
      {"/closeButton", {}},
      {"DailyRewards//closeButton", {}},
      {"DailyRewards/", {}},
  };
  for (const auto& [path, expected] : cases) {
    const PathMatch m = FindByPath(world, path);
    EXPECT_EQ(m.matches, expected) << path;
    EXPECT_EQ(m.found(), expected.size() == 1) << path;
    EXPECT_EQ(m.ambiguous(), expected.size() > 1) << path;
    // object() gives null for several matches as well as for none, so callers need ambiguous() to
    // tell them apart.
    EXPECT_EQ(m.object(), expected.size() == 1 ? expected[0] : nullptr) << path;
  }
}

TEST_F(FindByPathTest, FollowsActivationAndDestruction) {
  // Hides settingsPanel, which leaves one visible closeButton and makes the short path
  // unambiguous.
  menuClose->transform().parent()->gameObject().SetActive(false);
  EXPECT_EQ(FindByPath(world, "closeButton").object(), dailyClose) << "the menu's is now hidden";
  world.Destroy(*dailyClose);
  // The destroyed button leaves the tree in this frame. The other one is still hidden, so nothing
  // matches.
  world.Frame(1.0 / 60.0);
  EXPECT_TRUE(FindByPath(world, "closeButton").missing());
}

}  // namespace
}  // namespace crumble
