#include "platform/desktop/SpriteAtlas.h"

#include <gtest/gtest.h>

namespace crumble::desktop {
namespace {

TEST(SpriteAtlasTest, ColoursConvertToImGuisPacking) {
  EXPECT_EQ(ToImColor(Vec4(1, 0, 0, 1)), IM_COL32(255, 0, 0, 255));
  EXPECT_EQ(ToImColor(Vec4(0, 0.5f, 1, 0)), IM_COL32(0, 128, 255, 0));
  EXPECT_EQ(ToImColor(Vec4(2, -1, 0, 0.5f)), IM_COL32(255, 0, 0, 128)) << "out of range channels are clamped";
}

}  // namespace
}  // namespace crumble::desktop
