#include "content/Sprites.h"

#include <gtest/gtest.h>

namespace crumble::content {
namespace {

// The names the game's screens ask for: an unknown one would silently draw as a blank box.
TEST(SpritesTest, KnowsEverySpriteTheScreensUse) {
  for (const char* name : {"coin",           "sound_on",    "sound_off",
                           "names_on",       "names_off",   "trophy_bronze",
                           "trophy_silver",  "trophy_gold", "trophy_platinum",
                           "trophy_diamond", "dot_empty",   "dot_full",
                           "badge",          "countdown_1", "countdown_2",
                           "countdown_3",    "go",          "panel",
                           "button",         "rounded",     "gift",
                           "lock",           "star",        "close",
                           "ui/rounded",     "ui/button",   "ui/pill",
                           "ui/bot",         "ui/splash",   "ui/card",
                           "ui/crown",       "ui/field",    "ui/dot_green",
                           "ui/sound_on",    "frame_rare",  "frame_epic_active",
                           "skin_ninja"})
    EXPECT_TRUE(SpriteRecipeFor(name)) << name;
  for (const char* name : {"", "ui/", "nonsense", "coins", "ui/ui/coin"})
    EXPECT_FALSE(SpriteRecipeFor(name)) << name;
}

// What tells one sprite's look from another's is the recipe: the tiers, rarities and digits differ
// in colour or text, not only in name.
TEST(SpritesTest, RecipesTellTheTiersRaritiesAndDigitsApart) {
  const auto recipe = [](const char* name) { return *SpriteRecipeFor(name); };
  EXPECT_EQ(recipe("trophy_gold").kind, SpriteKind::Cup);
  EXPECT_NE(recipe("trophy_gold").color, recipe("trophy_silver").color);
  EXPECT_EQ(recipe("frame_rare").color, recipe("frame_rare_active").color);
  EXPECT_NE(recipe("frame_rare").kind, recipe("frame_rare_active").kind);
  EXPECT_EQ(recipe("countdown_2").text, "2");
  EXPECT_EQ(recipe("go").text, "GO!");
  EXPECT_EQ(recipe("skin_anything").kind, SpriteKind::Portrait);
  EXPECT_EQ(SpriteRecipeFor("ui/coin"), SpriteRecipeFor("coin")) << "one shared recipe per name";
  for (const std::string& name : SpriteNames()) EXPECT_TRUE(SpriteRecipeFor(name)) << name;
  EXPECT_FALSE(Sprite("nonsense").recipe);
  EXPECT_EQ(Sprite("star").recipe, SpriteRecipeFor("star"));
}

}  // namespace
}  // namespace crumble::content
