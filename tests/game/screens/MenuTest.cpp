/*
 * Drives the main menu in a ScreensWorld: a test seeds the stored preferences, lets simulated time
 * pass, then clicks a button or raises an event and checks labels, badges, sprites, sounds and
 * stored values. Time matters because the menu fills itself in by steps, the money label at 0.1 s
 * and the badges and name labels at 0.5 s. That is why the tests run to about 0.6 s before they
 * act. Seeds must be in the store before the world is built from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/arena/Name.h"
#include "game/screens/ScreensWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldLabel.h"

namespace crumble {
namespace {

using testing::ScreensWorld;

// Keys that are not listed stay absent, so the game falls back on its own defaults for them. Only
// integers fit here; the name test fills its store by hand.
MemoryPrefsStore Store(std::initializer_list<std::pair<const char*, int>> ints) {
  MemoryPrefsStore store;
  for (const auto& [key, value] : ints) store.SetInt(key, value);
  return store;
}

struct BadgeCase {
  int money;
  bool badge;
};

void PrintTo(const BadgeCase& c, std::ostream* os) {
  *os << c.money << " money";
}

class SkinsBadgeTest : public ::testing::TestWithParam<BadgeCase> {};

// The two stops lie 0.05 s on either side of the refresh at 0.5 s. At the first one the money
// label is already right while the badge is still hidden, which shows that the two are refreshed
// separately.
TEST_P(SkinsBadgeTest, ShowsFromTheRandomSkinsPriceHalfASecondAfterStart) {
  ScreensWorld w(Store({{"Money", GetParam().money}}));
  w.RunUntil(0.45);
  EXPECT_FALSE(w.Shown("skinsButton/newSkinBadge"));
  EXPECT_EQ(w.Get<Text>("menuPanel/moneyText").text, std::to_string(GetParam().money))
      << "refreshed at 0.1 s";
  w.RunUntil(0.55);
  EXPECT_EQ(w.Shown("skinsButton/newSkinBadge"), GetParam().badge);
}

// The two values sit on the edge of the price: 499 is one short and shows no badge, while exactly
// 500 is enough.
INSTANTIATE_TEST_SUITE_P(Money, SkinsBadgeTest,
                         ::testing::Values(BadgeCase{499, false}, BadgeCase{500, true}),
                         [](const auto& info) { return "money" + std::to_string(info.param.money); });

// 450 + 100 = 550 passes the price of 500, so the badge is due as soon as the money arrives. It
// still waits for CLOSE_SKINS, because that event makes the menu compare money and price again,
// while the label follows every change.
TEST(MenuMoney, MoneyWhileTheMenuIsOpenUpdatesTheLabelButNotTheBadgeUntilTheShopCloses) {
  ScreensWorld w(Store({{"Money", 450}}));
  w.RunUntil(0.6);
  w.game().AddMoney(100);
  EXPECT_EQ(w.Get<Text>("menuPanel/moneyText").text, "550");
  EXPECT_FALSE(w.Shown("skinsButton/newSkinBadge"));
  w.Raise(EventKind::CLOSE_SKINS);
  EXPECT_TRUE(w.Shown("skinsButton/newSkinBadge"));
}

struct SoundCase {
  const char* name;
  // The sense is inverted: a stored 1 means that sound is off.
  int storedSoundsOn;  // 0 = on
  bool onAfterPress;
  int clicksHeard;
  const char* sprite;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundSwitchTest : public ::testing::TestWithParam<SoundCase> {};

// The switch flips before the click is played, so the click obeys the new setting. Turning sound
// off gives 0 clicks and turning it on gives 1. The sprite also shows the state after the press.
TEST_P(SoundSwitchTest, TheClickIsHeardOnlyWhenThePressTurnedSoundOn) {
  const SoundCase& c = GetParam();
  ScreensWorld w(Store({{"SoundsOn", c.storedSoundsOn}}));
  w.RunUntil(0.6);
  ASSERT_TRUE(w.Click("toggleSoundButton"));
  EXPECT_EQ(w.game().SoundsOn(), c.onAfterPress);
  EXPECT_EQ(w.Played("click"), c.clicksHeard);
  EXPECT_EQ(w.Get<Image>("toggleSoundButton").sprite.name, c.sprite);
}

INSTANTIATE_TEST_SUITE_P(Switch, SoundSwitchTest,
                         ::testing::Values(SoundCase{"OnToOff", 0, false, 0, "ui/sound_off"},
                                           SoundCase{"OffToOn", 1, true, 1, "ui/sound_on"}),
                         [](const auto& info) { return std::string(info.param.name); });

// `typed` and `stored` differ where the field refuses or shortens the input.
struct NameCase {
  const char* name;
  const char* typed;
  const char* stored;  // the name afterwards
  int clicks;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class NameFieldTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameFieldTest, OnlyANonEmptyNameIsStoredAndClicks) {
  MemoryPrefsStore store;
  // A name is seeded so that a refused entry can be told from one that was stored as empty: the
  // old "Zed" must still be there.
  store.SetString("PlayerName", "Zed");
  ScreensWorld w(store);
  w.RunUntil(0.6);
  EXPECT_EQ(w.Get<InputField>("playerNameText").placeholder, "Zed");
  ASSERT_TRUE(w.Get<InputField>("playerNameText").SetTextAndEndEdit(GetParam().typed));
  EXPECT_EQ(w.game().PlayerName(), GetParam().stored);
  EXPECT_EQ(w.prefs.GetString("PlayerName"), GetParam().stored) << "stored at once";
  EXPECT_EQ(w.Played("click"), GetParam().clicks);
  // A fresh scene load on the same store shows that the new name came from the preferences and not
  // from the old field.
  w.world.LoadSceneNow(1);
  w.RunUntil(0.2);
  EXPECT_EQ(w.Get<InputField>("playerNameText").placeholder, GetParam().stored) << "survives a reload";
}

// Spaces around a name are kept, so " x " is stored with both. The long name is cut to its first
// 14 characters, "Bartholomew Fe", and still counts as a valid entry with its click.
INSTANTIATE_TEST_SUITE_P(
    Names, NameFieldTest,
    ::testing::Values(NameCase{"Empty", "", "Zed", 0}, NameCase{"Typed", "Ada", "Ada", 1},
                      NameCase{"KeptAsTyped", " x ", " x ", 1},
                      // The field takes what the labels show in full: no ellipsis.
                      NameCase{"CutByTheField", "Bartholomew Featherstonehaugh", "Bartholomew Fe", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuNames, EachPressShowsOrHidesEveryLabelAsTheSwitchSays) {
  ScreensWorld w;
  // Two labels as characters carry them: a Name with its text below it; the second one's template
  // made its text clear, which a flip of colours would have turned the wrong way.
  std::vector<WorldLabel*> texts;
  for (const char* who : {"a", "b"}) {
    GameObject& label = w.world.CreateObject(who);
    label.SetTag("Name");
    GameObject& text = w.world.CreateObject("text", &label.transform());
    texts.push_back(&text.AddComponent<WorldLabel>());
    // Starting clear while names are on, this label ends up right only if the menu sets the colour
    // outright instead of inverting it.
    if (texts.size() == 2) texts[1]->color = Vec4(0.0f);
    label.AddComponent<Name>();
  }
  w.RunUntil(0.6);
  EXPECT_EQ(texts[0]->color, Vec4(1.0f)) << "names on: shown, half a second after start";
  EXPECT_EQ(texts[1]->color, Vec4(1.0f));
  EXPECT_EQ(w.Get<Image>("namesButton").sprite.name, "ui/names_on");

  ASSERT_TRUE(w.Click("namesButton"));
  EXPECT_FALSE(w.game().NamesOn());
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(w.prefs.GetInt("NamesOn", -1), 0);
  EXPECT_EQ(texts[0]->color, Vec4(0.0f));
  EXPECT_EQ(texts[1]->color, Vec4(0.0f));
  EXPECT_EQ(w.Get<Image>("namesButton").sprite.name, "ui/names_off");
  EXPECT_EQ(w.Played("click"), 1);

  ASSERT_TRUE(w.Click("namesButton"));
  EXPECT_EQ(texts[0]->color, Vec4(1.0f));
  EXPECT_EQ(texts[1]->color, Vec4(1.0f));
}

TEST(MenuButtons, ShopAndCalendarRaiseTheirEventsSilentlyAndTheBadgeFollowsTheCalendar) {
  ScreensWorld w;
  // The flag is set by hand before the refresh at 0.5 s, so that the first badge check already
  // sees it.
  DailyRewards::instance->rewardAvailable = true;
  w.RunUntil(0.6);
  EXPECT_TRUE(w.Shown("dailyRewardButton/dailyRewardWarningBadge"));
  EXPECT_TRUE(w.Click("skinsButton"));
  EXPECT_TRUE(w.Click("dailyRewardButton"));
  EXPECT_EQ(w.Played("click"), 0);
  DailyRewards::instance->rewardAvailable = false;
  // Changing the flag alone does not reach the badge; this event makes the menu read it again.
  w.Raise(EventKind::CLOSE_DAILY_REWARD);
  EXPECT_FALSE(w.Shown("dailyRewardButton/dailyRewardWarningBadge"));
}

TEST(MenuStart, StartClicksStartsTheCountdownAndTheHudHidesTheMenu) {
  ScreensWorld w;
  w.RunUntil(0.6);
  ASSERT_TRUE(w.Click("startButton"));
  EXPECT_EQ(w.game().State(), GameManager::GameState::Countdawn);
  EXPECT_EQ(w.Played("click"), 1);
  // No frame runs between the click and this check, so the menu has to be hidden within the press
  // itself.
  EXPECT_FALSE(w.Shown("startButton"));
}

}  // namespace
}  // namespace crumble
