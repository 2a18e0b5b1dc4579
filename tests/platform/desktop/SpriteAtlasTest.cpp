#include "platform/desktop/SpriteAtlas.h"

#include <gtest/gtest.h>

namespace crumble::desktop {
namespace {

// The names the game's screens ask for: an unknown one would silently draw as a blank box.
TEST(SpriteAtlasTest, KnowsEverySpriteTheScreensUse) {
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
    EXPECT_TRUE(IsKnownSprite(name)) << name;
  for (const char* name : {"", "ui/", "nonsense", "coins", "ui/ui/coin"})
    EXPECT_FALSE(IsKnownSprite(name)) << name;
}

TEST(SpriteAtlasTest, ColoursConvertToImGuisPacking) {
  EXPECT_EQ(ToImColor(Vec4(1, 0, 0, 1)), IM_COL32(255, 0, 0, 255));
  EXPECT_EQ(ToImColor(Vec4(0, 0.5f, 1, 0)), IM_COL32(0, 128, 255, 0));
  EXPECT_EQ(ToImColor(Vec4(2, -1, 0, 0.5f)), IM_COL32(255, 0, 0, 128)) << "out of range channels are clamped";
}

}  // namespace
}  // namespace crumble::desktop
