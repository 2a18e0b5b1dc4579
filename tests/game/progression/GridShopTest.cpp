// The grid shop: buying at the price and one below, ownership from the store, pages of six, the
// random grant before and after its confirmation, free money.
#include <gtest/gtest.h>

#include "ProgressionWorld.h"
#include "game/progression/SkinItem.h"

namespace crumble::testing {
namespace {

// Drives the grid-layout shop through a whole scene: each test stores its starting values, calls
// Open, then clicks buttons or raises events and compares the stored keys, the money, the equipped
// look and the cells. All tests share the fixture's world and helpers, but gtest builds a new
// fixture for each test, so no stored value carries over. Ownership must be set before Open,
// because the load inside it is what the tests expect to pick it up.
class GridShop : public ::testing::Test {
 protected:
  // Money is written on every call, so a test that stores its own amount first would have it
  // replaced, by 0 when no argument is given.
  void Open(int money = 0) {
    w.prefs.SetInt("Money", money);
    w.Load();
    w.Raise(EventKind::OPEN_SKINS);
  }
  [[nodiscard]] SkinsPanel& shop() const { return *SkinsPanel::Instance; }
  [[nodiscard]] SkinItem& cell(std::size_t i) const { return *shop().skinItems.at(i); }
  // Both buttons are checked, so a cell showing both or neither counts as false.
  [[nodiscard]] static bool ShowsUse(const SkinItem& c) {
    return c.useButton->gameObject().activeSelf() && !c.buyButton->gameObject().activeSelf();
  }

  ProgressionWorld w{content::ShopLayout::Grid};
};

struct BuyCase {
  const char* name;
  std::int32_t money;  // skin 4 costs 500
  bool bought;
  std::int32_t moneyAfter;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BuyCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from GridShop.
class GridShopBuy : public GridShop, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(GridShopBuy, PaysThePriceOnlyWhenTheMoneyReachesIt) {
  const BuyCase& c = GetParam();
  Open(c.money);
  // Pins the price that the 500 and 499 cases straddle; at another price they would no longer test
  // the boundary.
  ASSERT_EQ(cell(4).costText->text, "500");
  w.Click("skinItems4/buyButton");

  EXPECT_EQ(w.Money(), c.moneyAfter);
  EXPECT_EQ(w.prefs.GetInt("Skin4Bought"), c.bought ? 1 : 0);
  EXPECT_EQ(cell(4).GetSkin()->Bought, c.bought);
  EXPECT_EQ(ShowsUse(cell(4)), c.bought);
  EXPECT_EQ(w.Equipped(), c.bought ? "look4" : "");
  EXPECT_EQ(w.Shown("SkinsPanel/panel"), !c.bought);  // a purchase closes the shop
  // Short of money the notice flashes at full opacity, then fades out and stays, transparent.
  EXPECT_EQ(w.Shown("notEnoughCashImg"), !c.bought);
  if (!c.bought) {
    EXPECT_FLOAT_EQ(w.Get<Image>("notEnoughCashImg").alpha(), 1.0f);
    w.Run(0.5);
    EXPECT_FLOAT_EQ(w.Get<Text>("notEnoughCashImg/label").color.w, 1.0f)
        << "the caption shows with its plate";
    // With the half second above, this is 2.6 after the click: still opaque at 0.5, fully
    // transparent by now, yet the object remains active.
    w.Run(2.1);
    EXPECT_TRUE(w.Shown("notEnoughCashImg"));
    EXPECT_FLOAT_EQ(w.Get<Image>("notEnoughCashImg").alpha(), 0.0f);
    EXPECT_FLOAT_EQ(w.Get<Text>("notEnoughCashImg/label").color.w, 0.0f) << "and fades with it";
  }
}

INSTANTIATE_TEST_SUITE_P(, GridShopBuy,
                         ::testing::Values(BuyCase{"MoneyEqualToThePrice", 500, true, 0},
                                           BuyCase{"OneBelowThePrice", 499, false, 499}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoredCase {
  const char* name;
  // When false, no key is written and the stored value below is ignored.
  bool storeKey;
  int stored;
  bool ownedByCatalogue;
  bool owned;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
  *os << c.name;
}

class GridShopOwnership : public GridShop, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(GridShopOwnership, OnlyAStoredOneMeansOwned) {
  const StoredCase& c = GetParam();
  w.data.skins[10].Bought = c.ownedByCatalogue;
  if (c.storeKey) w.prefs.SetInt("Skin10Bought", c.stored);
  Open();
  EXPECT_EQ(cell(10).GetSkin()->Bought, c.owned);
  EXPECT_EQ(ShowsUse(cell(10)), c.owned);
  // Loading never writes: an owned-by-default skin keeps no key.
  EXPECT_EQ(w.prefs.HasKey("Skin10Bought"), c.storeKey);
}

// A stored 2 neither gives nor takes ownership: the skin keeps the catalogue's value, false in Two
// and true in TwoOverOwnedByDefault.
INSTANTIATE_TEST_SUITE_P(, GridShopOwnership,
                         ::testing::Values(StoredCase{"One", true, 1, false, true},
                                           StoredCase{"Two", true, 2, false, false},
                                           StoredCase{"Missing", false, 0, false, false},
                                           StoredCase{"TwoOverOwnedByDefault", true, 2, true, true},
                                           StoredCase{"OwnedByDefault", false, 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridShop, ThirteenSkinsFillPagesOfSixAndASecondOpeningAddsNoCells) {
  Open();
  auto cellsOn = [&](std::size_t page) {
    return shop().skinPanelsParentTransforms.at(page)->transform().childCount();
  };
  // Must hold before cellsOn is called, since at() throws for a missing page; 13 cells need 6 + 6
  // + 1.
  ASSERT_EQ(shop().skinPanelsParentTransforms.size(), 3u);
  EXPECT_EQ(cellsOn(0), 6u);
  EXPECT_EQ(cellsOn(1), 6u);
  EXPECT_EQ(cellsOn(2), 1u);
  EXPECT_EQ(cell(12).GetSkin()->meshName, "look12");

  w.Click("SkinsPanel/closeButton");
  EXPECT_FALSE(w.Shown("SkinsPanel/panel"));
  // Reopens in the same scene without a new load, so cells built a second time would raise the
  // total above 13.
  w.Raise(EventKind::OPEN_SKINS);
  EXPECT_EQ(shop().skinItems.size(), 13u);
  EXPECT_EQ(cellsOn(0) + cellsOn(1) + cellsOn(2), 13u);
}

TEST_F(GridShop, RandomGrantMarksTheCellAtOnceAndEquipsOnConfirm) {
  // Every skin but two is owned; the owned-by-default one (0) is never drawn either.
  w.data.skins[0].Bought = true;
  for (int i = 1; i < 13; ++i)
    if (i != 5 && i != 9) w.prefs.SetInt(SkinBoughtKey(static_cast<std::size_t>(i)), 1);
  Open();
  w.Raise(EventKind::GET_RANDOM_SKIN);

  // Holds its own reference, so the skin stays valid whatever later grants do to randomSkin.
  const std::shared_ptr<Skin> granted = shop().randomSkin;
  ASSERT_TRUE(granted);
  // The draw may pick either skin left. Any other name also yields 9 here and then fails the next
  // check, as look7 is not look9.
  const std::size_t index = granted->meshName == "look5" ? 5 : 9;
  ASSERT_EQ(granted->meshName, "look" + std::to_string(index));
  EXPECT_TRUE(w.Shown("randomSkinPanel"));
  EXPECT_FALSE(w.Shown("randomSkinButton"));
  EXPECT_EQ(w.Get<Image>("randomSkinImg").sprite, granted->Sprite);
  EXPECT_TRUE(ShowsUse(cell(index)));
  // Ownership is stored before the window is confirmed; only equipping waits for niceButton.
  EXPECT_EQ(w.prefs.GetInt(SkinBoughtKey(index)), 1);
  EXPECT_EQ(w.Money(), 0);
  EXPECT_EQ(w.Equipped(), "");  // not yet equipped

  w.Click("niceButton");
  EXPECT_EQ(w.Equipped(), granted->meshName);
  EXPECT_FALSE(w.Shown("randomSkinPanel"));
  EXPECT_TRUE(w.Shown("randomSkinButton"));
  EXPECT_TRUE(w.Shown("SkinsPanel/panel"));

  // The last one left, then nothing: a grant with every skin owned shows nothing.
  w.Raise(EventKind::GET_RANDOM_SKIN);
  w.Click("niceButton");
  // Whichever skin the first grant left must be the second: 9 after 5, or 5 after 9.
  EXPECT_EQ(w.prefs.GetInt(SkinBoughtKey(index == 5 ? 9 : 5)), 1);
  w.Raise(EventKind::GET_RANDOM_SKIN);
  EXPECT_FALSE(w.Shown("randomSkinPanel"));
  EXPECT_FALSE(w.prefs.HasKey("Skin0Bought"));
}

TEST_F(GridShop, UseEquipsAnOwnedSkinAndCloses) {
  w.prefs.SetInt("Skin2Bought", 1);
  Open(1000);
  cell(2).useButton->Click();
  EXPECT_EQ(w.Equipped(), "look2");
  // Starting from 1000 shows that using an owned skin costs nothing.
  EXPECT_EQ(w.Money(), 1000);
  EXPECT_FALSE(w.Shown("SkinsPanel/panel"));
}

}  // namespace
}  // namespace crumble::testing
