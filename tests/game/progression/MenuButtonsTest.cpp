// The menu's skins and daily-reward buttons open the shop and the calendar, and its badges follow them.
#include <gtest/gtest.h>

#include "ProgressionWorld.h"

namespace crumble::testing {
namespace {

TEST(MenuButtons, OpenTheCalendarAndTheShopAndTheirBadgesFollow) {
  ProgressionWorld w(content::ShopLayout::Horizontal, 13, true);
  w.prefs.SetInt("Money", 500);
  w.Load();
  w.Run(0.6);  // the menu's badges refresh 0.5 s after the load
  EXPECT_TRUE(w.Shown("dailyRewardWarningBadge"));
  EXPECT_TRUE(w.Shown("newSkinBadge"));

  EXPECT_TRUE(w.Click("dailyRewardButton"));
  EXPECT_TRUE(w.Shown("DailyRewards/panel"));
  EXPECT_EQ(w.Get<Text>("offer/amountText").text, "100");
  w.Click("DailyRewards/claimButton");
  EXPECT_TRUE(w.Shown("dailyRewardWarningBadge"));  // refreshed when the calendar closes
  w.Click("DailyRewards/closeButton");
  EXPECT_FALSE(w.Shown("dailyRewardWarningBadge"));
  EXPECT_EQ(w.Money(), 600);

  EXPECT_TRUE(w.Click("skinsButton"));
  EXPECT_TRUE(w.Shown("SkinsPanelHorizontal/panel"));
  w.Click("randomSkinButton");
  w.Click("niceButton");
  EXPECT_EQ(w.Money(), 100);
  EXPECT_TRUE(w.Shown("newSkinBadge"));  // refreshed when the shop closes
  w.Click("SkinsPanelHorizontal/closeButton");
  EXPECT_FALSE(w.Shown("newSkinBadge"));
}

}  // namespace
}  // namespace crumble::testing
