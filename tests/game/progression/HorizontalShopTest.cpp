// The horizontal shop: the strip's width, the 500-money random skin (also with none left), the
// camera zoom, tapping owned cells, and the calendar's grants by rarity.
#include <gtest/gtest.h>

#include <set>

#include "ProgressionWorld.h"
#include "game/progression/SkinsItemHorizontal.h"
#include "game/screens/ButtonWiggleAnimation.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/RectTransform.h"

namespace crumble::content {

// The shop layouts by name in the case list (beside the enumeration, where gtest looks).
static void PrintTo(ShopLayout layout, std::ostream* os) {
  *os << (layout == ShopLayout::Grid ? "Grid" : "Horizontal");
}

}  // namespace crumble::content

namespace crumble::testing {
namespace {

using content::ShopLayout;

SkinsPanelHorizontal& Shop() {
  return *SkinsPanelHorizontal::Instance;
}

// The strip's edges in layout units, relative to its anchor point.
struct Edges {
  float left, right;
};
Edges EdgesOf(const RectTransform& r) {
  return {r.anchoredPosition.x - r.sizeDelta.x * r.pivot.x,
          r.anchoredPosition.x + r.sizeDelta.x * (1.0f - r.pivot.x)};
}

struct WidthCase {
  int cells;
  float widening;
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.cells << " cells";
}

class StripWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(StripWidth, RightEdgeMovesFourHundredPerTwoCellsPastEight) {
  ProgressionWorld w(ShopLayout::Horizontal, GetParam().cells);
  w.Load();
  const Edges before = EdgesOf(*Shop().contentParent);
  w.Raise(EventKind::OPEN_SKINS);
  const Edges after = EdgesOf(*Shop().contentParent);
  EXPECT_EQ(Shop().contentParent->transform().childCount(), static_cast<std::size_t>(GetParam().cells));
  EXPECT_FLOAT_EQ(after.left, before.left);
  EXPECT_FLOAT_EQ(after.right - before.right, GetParam().widening);
}

INSTANTIATE_TEST_SUITE_P(, StripWidth,
                         ::testing::Values(WidthCase{8, 0.0f}, WidthCase{10, 400.0f}, WidthCase{13, 800.0f}),
                         [](const auto& info) { return std::to_string(info.param.cells) + "Cells"; });

struct PurchaseCase {
  const char* name;
  std::int32_t money;
  bool allOwned;
  std::int32_t moneyAfter;
  bool granted;
  bool notice;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) {
  *os << c.name;
}

class RandomPurchase : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(RandomPurchase, CostsFiveHundredOnlyWhenASkinIsLeft) {
  const PurchaseCase& c = GetParam();
  ProgressionWorld w;
  for (int i = 0; i < 13; ++i)
    if (c.allOwned || i != 6) w.prefs.SetInt(SkinBoughtKey(static_cast<std::size_t>(i)), 1);
  w.prefs.SetInt("Money", c.money);
  w.Load();
  w.Raise(EventKind::OPEN_SKINS);
  Shop().GetRandomSkin();  // what the button does; it may refuse clicks when nothing is left

  EXPECT_EQ(w.Money(), c.moneyAfter);
  EXPECT_EQ(w.Shown("randomSkinPanel"), c.granted);
  EXPECT_EQ(w.Shown("notEnoughCashImg"), c.notice);
  if (c.granted) {
    EXPECT_EQ(Shop().randomSkin->meshName, "look6");
    EXPECT_EQ(w.prefs.GetInt("Skin6Bought"), 1);
  }
  // Once the window is closed, the button tells whether anything is left to buy.
  if (c.granted) w.Click("niceButton");
  const bool left = !c.allOwned && !c.granted;
  EXPECT_EQ(w.Get<Button>("randomSkinButton").interactable, left);
  EXPECT_EQ(w.Get<Text>("randomSkinButtonText").text, left ? "500" : "ALL OWNED");
}

INSTANTIATE_TEST_SUITE_P(, RandomPurchase,
                         ::testing::Values(PurchaseCase{"FiveHundred", 500, false, 0, true, false},
                                           PurchaseCase{"FourNinetyNine", 499, false, 499, false, true},
                                           PurchaseCase{"NothingLeft", 500, true, 500, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HorizontalShop, ZoomsWhileOpenAndAnnouncesTheClose) {
  ProgressionWorld w;
  w.Load();
  w.Raise(EventKind::OPEN_SKINS);
  w.Run(1.1);
  EXPECT_FLOAT_EQ(w.FieldOfView(), 25.0f);
  // The menu's skins badge listens to CLOSE_SKINS; a bare listener stands in for it.
  int closes = 0;
  struct Listener : Component {
    int* n = nullptr;
    void Heard() { ++*n; }
  };
  auto& listener = w.world.CreateObject("listener").AddComponent<Listener>();
  listener.n = &closes;
  EventManager::Subscribe(EventKind::CLOSE_SKINS, listener, &Listener::Heard);
  w.Click("SkinsPanelHorizontal/closeButton");
  w.Run(1.1);
  EXPECT_FLOAT_EQ(w.FieldOfView(), 40.0f);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(w.Shown("SkinsPanelHorizontal/panel"));
}

TEST(HorizontalShop, TappingOwnedCellsEquipsAndKeepsEveryTappedFrameActive) {
  ProgressionWorld w;
  w.prefs.SetInt("Skin1Bought", 1);
  w.prefs.SetInt("Skin2Bought", 1);
  w.Load();
  w.Raise(EventKind::OPEN_SKINS);
  auto picture = [](std::size_t i) -> Button& {
    return *Shop().skinItems.at(i)->skinImg->gameObject().GetComponent<Button>();
  };
  auto frame = [](std::size_t i) { return Shop().skinItems.at(i)->typeImage->sprite.name; };
  EXPECT_EQ(frame(1), "frame_rare");
  EXPECT_FALSE(Shop().skinItems.at(0)->skinImg->enabled());

  EXPECT_FALSE(picture(0).Click());  // a skin not owned takes no taps
  EXPECT_TRUE(picture(1).Click());
  EXPECT_EQ(w.Equipped(), "look1");
  EXPECT_TRUE(picture(2).Click());
  EXPECT_EQ(w.Equipped(), "look2");
  EXPECT_EQ(frame(1), "frame_rare_active");
  EXPECT_EQ(frame(2), "frame_epic_active");
  EXPECT_EQ(frame(0), "lock");
  EXPECT_TRUE(w.Shown("SkinsPanelHorizontal/panel"));
}

TEST(HorizontalShop, ArrowsSlideTheStripWithinItsWidth) {
  ProgressionWorld w;  // 13 cells: a strip of 2400 shown 1000 at a time
  w.Load();
  w.Raise(EventKind::OPEN_SKINS);
  RectTransform& strip = *Shop().contentParent;
  const float home = strip.anchoredPosition.x;
  const auto slide = [&](const char* arrow) {
    w.Click(arrow);
    w.Run(0.3);
    return strip.anchoredPosition.x - home;
  };
  EXPECT_FLOAT_EQ(slide("scrollLeftButton"), 0.0f);
  EXPECT_FLOAT_EQ(slide("scrollRightButton"), -600.0f);
  EXPECT_FLOAT_EQ(slide("scrollRightButton"), -1200.0f);
  EXPECT_FLOAT_EQ(slide("scrollRightButton"), -1400.0f);
  EXPECT_FLOAT_EQ(slide("scrollLeftButton"), -800.0f);
}

TEST(HorizontalShop, FreeMoneyAddsThePerLayoutAmount) {
  for (const auto& [layout, amount] :
       {std::pair{ShopLayout::Horizontal, 150}, std::pair{ShopLayout::Grid, 200}}) {
    ProgressionWorld w(layout);
    w.prefs.SetInt("Money", 10);
    w.Load();
    w.Raise(EventKind::GET_FREE_MONEY);
    EXPECT_EQ(w.Money(), 10 + amount) << (layout == ShopLayout::Grid ? "grid" : "horizontal");
  }
}

// ---- the calendar's grants by rarity

struct GrantCase {
  const char* name;
  std::vector<int> notOwned;  // of 13 skins; rarity of i is i % 3 (0 Uncommon, 1 Rare, 2 Epic)
  SkinType type;
  std::set<std::string> grantable;  // empty: nothing is granted
};

void PrintTo(const GrantCase& c, std::ostream* os) {
  *os << c.name;
}

class RarityGrant : public ::testing::TestWithParam<std::tuple<GrantCase, ShopLayout>> {};

TEST_P(RarityGrant, GrantsANotOwnedSkinOfTheRarityElseOfAny) {
  const auto& [c, layout] = GetParam();
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    ProgressionWorld w(layout);
    w.world.random().Seed(seed);
    for (int i = 0; i < 13; ++i) w.data.skins[static_cast<std::size_t>(i)].Bought = true;
    for (int i : c.notOwned) w.data.skins[static_cast<std::size_t>(i)].Bought = false;
    w.Load();
    SkinsShop& shop = layout == ShopLayout::Grid ? static_cast<SkinsShop&>(*SkinsPanel::Instance) : Shop();
    shop.GiveRandomSkin(c.type);
    if (c.grantable.empty()) {
      EXPECT_FALSE(w.Shown("panel"));
      EXPECT_FALSE(shop.randomSkin);
      continue;
    }
    ASSERT_TRUE(shop.randomSkin);
    EXPECT_TRUE(c.grantable.contains(shop.randomSkin->meshName)) << shop.randomSkin->meshName;
    EXPECT_TRUE(w.Shown("randomSkinPanel"));
    // Only the random-skin window shows (over the calendar); the shop's stays closed and unbuilt.
    EXPECT_FALSE(w.Shown("panel"));
    EXPECT_FALSE(shop.isInitialized);
    w.Click("niceButton");
    EXPECT_EQ(w.Equipped(), shop.randomSkin->meshName);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , RarityGrant,
    ::testing::Combine(
        ::testing::Values(GrantCase{"OfTheRarity", {2, 3, 5, 6}, SkinType::Epic, {"look2", "look5"}},
                          GrantCase{"OtherRarityWhenNoneLeft", {3, 4}, SkinType::Epic, {"look3", "look4"}},
                          GrantCase{"NothingLeft", {}, SkinType::Rare, {}}),
        ::testing::Values(ShopLayout::Horizontal, ShopLayout::Grid)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == ShopLayout::Grid ? "Grid" : "Horizontal");
    });

TEST(HorizontalShop, CellsBuiltAfterADailyGrantShowTheGrantedSkinOwned) {
  ProgressionWorld w;
  w.Load();
  Shop().GiveRandomSkin(SkinType::Rare);
  const std::shared_ptr<Skin> granted = Shop().randomSkin;
  ASSERT_TRUE(granted);
  EXPECT_EQ(Shop().contentParent->transform().childCount(), 0u);
  w.Click("niceButton");
  w.Raise(EventKind::OPEN_SKINS);
  int owned = 0;
  for (const auto& item : Shop().skinItems) {
    const bool shown = item->skinImg->enabled();
    EXPECT_EQ(shown, item->GetSkin() == granted) << item->GetSkin()->meshName;
    owned += shown;
  }
  EXPECT_EQ(owned, 1);
}

// The buttons that offer a video draw the eye while the shop is open and rest once it closes: both
// in the grid shop, only the free money in the strip (whose random skin is bought).
TEST(ShopButtons, TheVideoButtonsWiggleWhileTheShopIsOpen) {
  struct Case {
    content::ShopLayout layout;
    const char* shop;
    bool randomSkinWiggles;
  };
  for (const Case c : {Case{content::ShopLayout::Horizontal, "SkinsPanelHorizontal", false},
                       Case{content::ShopLayout::Grid, "SkinsPanel", true}}) {
    SCOPED_TRACE(c.shop);
    ProgressionWorld w(c.layout);
    w.Load();
    w.Raise(EventKind::OPEN_SKINS);
    w.Run(0.5);
    const std::string shop = c.shop;
    auto* money = w.Find(shop + "/getMoneyButton")->GetComponent<ButtonWiggleAnimation>();
    auto* random = w.Find(shop + "/randomSkinButton")->GetComponent<ButtonWiggleAnimation>();
    ASSERT_NE(money, nullptr);
    EXPECT_TRUE(money->animationStarted);
    EXPECT_EQ(random != nullptr, c.randomSkinWiggles);
    if (random) {
      EXPECT_TRUE(random->animationStarted);
    }
    w.Click(shop + "/closeButton");
    EXPECT_FALSE(money->animationStarted);
    EXPECT_EQ(money->transform().localScale(), Vec3(1.0f));
  }
}

}  // namespace
// Dragging the strip's row moves the strip with the pointer, within the stops the arrows keep.
TEST(HorizontalShop, DraggingTheRowScrollsTheStripWithinItsEnds) {
  ProgressionWorld w;
  w.Load();
  w.Raise(EventKind::OPEN_SKINS);
  RectTransform& strip = *Shop().contentParent;
  DragArea& row = w.Get<DragArea>("stripView");
  const float start = strip.anchoredPosition.x;
  const float leftmost = start - (strip.sizeDelta.x - 1000.0f);
  ASSERT_LT(leftmost, start - 300.0f) << "the catalogue fills more than the view";
  struct Step {
    float by;
    float at;
  } steps[] = {{-300.0f, start - 300.0f}, {100.0f, start - 200.0f}, {500.0f, start}, {-1e5f, leftmost}};
  for (const Step& s : steps) {
    row.Drag(Vec2(s.by, 7.0f), Vec2(1.0f));  // the vertical part moves nothing
    EXPECT_FLOAT_EQ(strip.anchoredPosition.x, s.at) << "after a drag by " << s.by;
  }
}

}  // namespace crumble::testing
