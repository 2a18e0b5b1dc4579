// The login calendar as a table of scene loads at chosen moments, on one store: what each load
// offers, what a claim grants, and when a cycle ends and the next begins.
#include <gtest/gtest.h>

#include <optional>

#include "ProgressionWorld.h"
#include "platform/engine/Log.h"

namespace crumble::testing {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

constexpr int kNone = -1;

struct Load {
  seconds at;   // since the first moment F (2026-12-23T12:00:00Z)
  int offered;  // the reward index on offer at this load, or kNone
  bool claim = false;
};

struct CalendarCase {
  const char* name;
  std::vector<Load> loads;
  bool allSkinsOwned = false;
  std::optional<std::string> storedMoment;  // "PlayerLoginDateTime" before the first load
  int storedClaims = 0;
};

void PrintTo(const CalendarCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr seconds kDay = hours(24);
constexpr seconds kSecond{1};

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(Calendar, OffersWhatTheDaysAllow) {
  const CalendarCase& c = GetParam();
  ProgressionWorld w;
  if (c.allSkinsOwned)
    for (Skin& s : w.data.skins) s.Bought = true;
  if (c.storedMoment) w.prefs.SetString("PlayerLoginDateTime", *c.storedMoment);
  w.prefs.SetInt("DailyReward", c.storedClaims);

  for (std::size_t k = 0; k < c.loads.size(); ++k) {
    const Load& load = c.loads[k];
    SCOPED_TRACE("load " + std::to_string(k) + " at F + " + std::to_string(load.at.count()) + " s");
    LogCapture log;
    w.Load(Moment(load.at));
    DailyRewards& daily = *DailyRewards::instance;
    const bool offered = load.offered != kNone;
    EXPECT_EQ(log.Contains("Claimable"), offered);
    EXPECT_EQ(daily.IsRewardAvailable(), offered);
    EXPECT_EQ(daily.claimButton->interactable, offered);
    EXPECT_EQ(daily.claimText->text, offered ? "CLAIM" : "TOMORROW") << "the claim button says what it does";
    for (std::size_t day = 0; day < daily.rewards.size(); ++day)
      EXPECT_EQ(daily.rewards[day]->amountText->text == "CLAIMED",
                static_cast<std::int32_t>(day) < daily.claimedAmount)
          << "day " << day + 1 << " of " << daily.claimedAmount << " claimed";
    if (offered) {
      EXPECT_EQ(daily.claimedAmount, load.offered);
      EXPECT_EQ(daily.amountText->text, daily.rewards.at(static_cast<std::size_t>(load.offered))->amount);
    }
    if (!load.claim) continue;

    w.Raise(EventKind::OPEN_DAILY_REWARD);
    const std::int32_t moneyBefore = w.Money();
    const DailyGift gift = DailyRewards::StandardGifts().at(static_cast<std::size_t>(load.offered));
    w.Click("DailyRewards/claimButton");
    EXPECT_EQ(w.Money(), moneyBefore + gift.money);
    EXPECT_EQ(daily.amountText->text, "REWARD");
    EXPECT_EQ(daily.skinOrCashText->text, "CLAIMED");
    EXPECT_FALSE(daily.claimButton->interactable);
    EXPECT_FALSE(daily.IsRewardAvailable());
    EXPECT_EQ(daily.claimText->text, "CLAIMED");
    EXPECT_EQ(daily.rewards.at(static_cast<std::size_t>(load.offered))->amountText->text, "CLAIMED");
    // A skin day shows the granted skin over the calendar, unless every skin is owned; the shop's
    // window stays closed.
    EXPECT_EQ(w.Shown("randomSkinPanel"), gift.skin.has_value() && !c.allSkinsOwned);
    EXPECT_FALSE(w.Shown("SkinsPanelHorizontal/panel"));
    if (gift.skin && !c.allSkinsOwned) {
      EXPECT_EQ(SkinsPanelHorizontal::Instance->randomSkin->Type, *gift.skin);
    }
    w.Click("DailyRewards/closeButton");
    EXPECT_FALSE(w.Shown("DailyRewards/panel"));
  }
}

const std::vector<Load> kSevenDays = {
    {seconds(0), 0, true},         {kDay + kSecond, 1, true},     {2 * kDay + kSecond, 2, true},
    {3 * kDay + kSecond, 3, true}, {4 * kDay + kSecond, 4, true}, {5 * kDay + kSecond, 5, true},
    {6 * kDay + kSecond, 6, true}, {6 * kDay + 2 * kSecond, 0},  // the seventh claim ended the cycle
};

INSTANTIATE_TEST_SUITE_P(
    , Calendar,
    ::testing::Values(
        CalendarCase{"FirstRunOffersDayOne", {{seconds(0), 0}, {hours(1), 0}}},
        CalendarCase{"ADayMeansMoreThanTwentyFourHours",
                     {{seconds(0), 0, true}, {hours(23), kNone}, {kDay, kNone}, {kDay + kSecond, 1}}},
        CalendarCase{"ThreeDaysAwayCatchUpOneDayPerLoad",
                     {{seconds(0), 0, true},
                      {3 * kDay + hours(1), 1, true},
                      {3 * kDay + hours(2), 2, true},
                      {3 * kDay + hours(3), 3, true},
                      {3 * kDay + hours(4), kNone},
                      {4 * kDay + kSecond, 4}}},
        CalendarCase{"TenDaysAwayTheNextClaimEndsTheCycle",
                     {{seconds(0), 0, true},
                      {10 * kDay, 1, true},  // an Uncommon skin, and the rest of the table is skipped
                      {10 * kDay + hours(1), 0, true},
                      {10 * kDay + hours(2), kNone},  // the new cycle began at the load before
                      {11 * kDay + hours(1) + kSecond, 1}}},
        CalendarCase{"TheSeventhClaimEndsTheCycle", kSevenDays},
        CalendarCase{"SkinDaysWithEverySkinOwnedStillCount", kSevenDays, true},
        CalendarCase{"AnUnreadableMomentStartsANewCycle",
                     {{seconds(0), 0, true}, {kDay + kSecond, 1}},
                     false,
                     "23.12.2026 12:00:00",
                     3},
        // The clock was set forward two days, then back: the moment lies ahead of every load.
        CalendarCase{"AMomentLaterThanNowStartsANewCycle",
                     {{seconds(0), 0, true}, {kDay + kSecond, 1}},
                     false,
                     "2026-12-25T12:00:00Z",
                     3},
        CalendarCase{"ACountPastTheTableStartsANewCycle",
                     {{seconds(0), 0, true}, {kDay + kSecond, 1}},
                     false,
                     "2026-12-20T12:00:00Z",
                     7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarStore, KeepsTheFirstMomentInTheClocksTextForm) {
  ProgressionWorld w;
  w.Load(Moment(hours(5)));
  EXPECT_EQ(w.prefs.GetString("PlayerLoginDateTime"), "2026-12-23T17:00:00Z");
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 0);
}

struct LockCase {
  const char* name;
  const char* storedMoment;
  int storedClaims;
  const char* why;  // what the one log line says
};

void PrintTo(const LockCase& c, std::ostream* os) {
  *os << c.name;
}

class CalendarLock : public ::testing::TestWithParam<LockCase> {};

// Loaded two hours after F: whatever was stored, a new cycle begins now, said once in the log.
TEST_P(CalendarLock, IsLoggedOnceAndReplacedByANewCycle) {
  ProgressionWorld w;
  w.prefs.SetString("PlayerLoginDateTime", GetParam().storedMoment);
  w.prefs.SetInt("DailyReward", GetParam().storedClaims);
  LogCapture log;
  w.Load(Moment(hours(2)));
  int lines = 0;
  for (const std::string& line : log.lines()) lines += line.find("a new cycle starts") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(log.Contains(GetParam().why));
  EXPECT_EQ(w.prefs.GetString("PlayerLoginDateTime"), "2026-12-23T14:00:00Z");
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 0);
  EXPECT_TRUE(DailyRewards::instance->IsRewardAvailable());
  EXPECT_EQ(DailyRewards::instance->claimedAmount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    , CalendarLock,
    ::testing::Values(LockCase{"UnreadableMoment", "12/23/2026 12:00:00 PM", 4, "cannot be read"},
                      LockCase{"MomentAnHourAhead", "2026-12-23T15:00:00Z", 2, "later than now"},
                      LockCase{"MomentAYearAhead", "2027-12-23T12:00:00Z", 0, "later than now"},
                      LockCase{"CountOfSeven", "2026-12-20T12:00:00Z", 7, "outside 0 to 6"},
                      LockCase{"NegativeCount", "2026-12-20T12:00:00Z", -1, "outside 0 to 6"},
                      LockCase{"CountOfSevenWithNoCycle", "", 7, "outside 0 to 6"}),
    [](const auto& info) { return std::string(info.param.name); });

// A first moment exactly now is no clock set back: the cycle goes on.
TEST(CalendarStore, AMomentEqualToNowKeepsTheCycle) {
  ProgressionWorld w;
  w.prefs.SetString("PlayerLoginDateTime", FormatUtc(Moment()));
  w.prefs.SetInt("DailyReward", 1);
  LogCapture log;
  w.Load(Moment());
  EXPECT_FALSE(log.Contains("a new cycle starts"));
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 1);
  EXPECT_FALSE(DailyRewards::instance->IsRewardAvailable());
}

// Every skin owned in the store (not in the catalogue's own values): the skin day grants nothing
// and still counts, whether or not the shop was opened first in this scene.
TEST(CalendarStore, ASkinDayWithEverySkinOwnedInTheStoreGrantsNothing) {
  for (const bool shopOpened : {false, true}) {
    SCOPED_TRACE(shopOpened ? "shop opened first" : "shop never opened");
    ProgressionWorld w;
    for (std::size_t i = 0; i < w.data.skins.size(); ++i) w.prefs.SetInt(SkinBoughtKey(i), 1);
    w.prefs.SetInt("DailyReward", 6);
    w.prefs.SetString("PlayerLoginDateTime", FormatUtc(Moment()));
    w.Load(Moment(6 * kDay + kSecond));
    if (shopOpened) {
      w.Raise(EventKind::OPEN_SKINS);
      w.Click("SkinsPanelHorizontal/closeButton");
    }
    w.Raise(EventKind::OPEN_DAILY_REWARD);
    w.Click("DailyRewards/claimButton");
    EXPECT_FALSE(w.Shown("randomSkinPanel")) << "no skin to show";
    EXPECT_FALSE(SkinsPanelHorizontal::Instance->randomSkin);
    EXPECT_EQ(w.prefs.GetInt("DailyReward"), 0) << "the seventh claim ended the cycle";
    EXPECT_EQ(w.prefs.GetString("PlayerLoginDateTime"), "");
  }
}

// Some skins owned in the store only: a skin day grants one of the others, never an owned one.
TEST(CalendarStore, ASkinDayNeverGrantsASkinOwnedInTheStore) {
  for (int seed = 0; seed < 8; ++seed) {
    ProgressionWorld w;
    w.world.random().Seed(static_cast<std::uint64_t>(seed));
    // Every Uncommon skin but the last one owned: day 2 must grant that last one.
    std::size_t last = 0;
    for (std::size_t i = 0; i < w.data.skins.size(); ++i)
      if (w.data.skins[i].Type == SkinType::Uncommon) last = i;
    for (std::size_t i = 0; i < w.data.skins.size(); ++i)
      if (w.data.skins[i].Type == SkinType::Uncommon && i != last) w.prefs.SetInt(SkinBoughtKey(i), 1);
    w.prefs.SetInt("DailyReward", 1);
    w.prefs.SetString("PlayerLoginDateTime", FormatUtc(Moment()));
    w.Load(Moment(kDay + kSecond));
    w.Raise(EventKind::OPEN_DAILY_REWARD);
    w.Click("DailyRewards/claimButton");
    ASSERT_TRUE(SkinsPanelHorizontal::Instance->randomSkin);
    EXPECT_EQ(SkinsPanelHorizontal::Instance->randomSkin->meshName, w.data.skins[last].meshName);
  }
}

TEST(CalendarStore, AnUnreadableMomentReachesTheLogEscapedAndCut) {
  ProgressionWorld w;
  w.prefs.SetString("PlayerLoginDateTime", "\x1b]0;owned\x07\x1b[2J" + std::string(500, 'x'));
  LogCapture log;
  w.Load(Moment());
  std::string line;
  for (const std::string& l : log.lines())
    if (l.find("cannot be read") != std::string::npos) line = l;
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << "no terminal control sequence reaches the terminal";
  EXPECT_NE(line.find("\\x1b]0;owned\\x07"), std::string::npos) << line;
  EXPECT_LT(line.size(), 200u) << "cut, not 500 bytes of it";
}

TEST(CalendarStore, TheGridSceneGrantsSkinDaysThroughTheGridShop) {
  ProgressionWorld w(content::ShopLayout::Grid);
  w.prefs.SetInt("DailyReward", 1);
  w.prefs.SetString("PlayerLoginDateTime", FormatUtc(Moment()));
  w.Load(Moment(kDay + kSecond));
  ASSERT_FALSE(SkinsPanelHorizontal::Instance);
  w.Raise(EventKind::OPEN_DAILY_REWARD);
  w.Click("DailyRewards/claimButton");
  ASSERT_TRUE(SkinsPanel::Instance->randomSkin);
  EXPECT_EQ(SkinsPanel::Instance->randomSkin->Type, SkinType::Uncommon);
  EXPECT_FALSE(w.Shown("SkinsPanel/panel")) << "only the NEW SKIN card shows over the calendar";
  EXPECT_TRUE(w.Shown("randomSkinPanel"));
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 2);
}

}  // namespace
}  // namespace crumble::testing
