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

// Cannot clash with a reward index, since those start at 0.
constexpr int kNone = -1;

// Times count from F, not from the load before. A load that claims must also offer an index: the
// claim steps look it up with at(), and kNone cast to size_t would throw there.
struct Load {
  seconds at;   // since the first moment F (2026-12-23T12:00:00Z)
  int offered;  // the reward index on offer at this load, or kNone
  bool claim = false;
};

struct CalendarCase {
  const char* name;
  std::vector<Load> loads;
  bool allSkinsOwned = false;
  // Left empty, the key is never written, so the first load meets a store without a first moment.
  std::optional<std::string> storedMoment;  // "PlayerLoginDateTime" before the first load
  int storedClaims = 0;
};

constexpr seconds kDay = hours(24);
constexpr seconds kSecond{1};

class Calendar : public ::testing::TestWithParam<CalendarCase> {};

// One world serves all loads of a case, so what a claim stores is what the next load reads. Skins
// and stored values are set before the first load for the same reason.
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
    // A fresh capture per load, so a "Claimable" line from an earlier load cannot satisfy this
    // one.
    LogCapture log;
    w.Load(Moment(load.at));
    // Looked up again after each load instead of being kept across them.
    DailyRewards& daily = *DailyRewards::instance;
    const bool offered = load.offered != kNone;
    EXPECT_EQ(log.Contains("Claimable"), offered);
    EXPECT_EQ(daily.IsRewardAvailable(), offered);
    EXPECT_EQ(daily.claimButton->interactable, offered);
    EXPECT_EQ(daily.claimText->text, offered ? "CLAIM" : "TOMORROW") << "the claim button says what it does";
    // Exactly the days below claimedAmount read CLAIMED: with 2 claimed, indexes 0 and 1 do and
    // index 2 does not.
    for (std::size_t day = 0; day < daily.rewards.size(); ++day)
      EXPECT_EQ(daily.rewards[day]->amountText->text == "CLAIMED",
                static_cast<std::int32_t>(day) < daily.claimedAmount)
          << "day " << day + 1 << " of " << daily.claimedAmount << " claimed";
    if (offered) {
      // The index on offer equals the number of claims already made in this cycle.
      EXPECT_EQ(daily.claimedAmount, load.offered);
      EXPECT_EQ(daily.amountText->text, daily.rewards.at(static_cast<std::size_t>(load.offered))->amount);
    }
    if (!load.claim) continue;

    w.Raise(EventKind::OPEN_DAILY_REWARD);
    // Read just before the click, so the difference afterwards is this gift alone.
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
      // Only the skin's type is fixed by the gift table; which skin of that type was drawn is not
      // checked.
      EXPECT_EQ(SkinsPanelHorizontal::Instance->randomSkin->Type, *gift.skin);
    }
    w.Click("DailyRewards/closeButton");
    EXPECT_FALSE(w.Shown("DailyRewards/panel"));
  }
}

// Each later claim comes one second past a whole number of days from F, the least that opens the
// next index. The last load follows the seventh claim by one second and already offers index 0, so
// a new cycle needs no day of waiting.
const std::vector<Load> kSevenDays = {
    {seconds(0), 0, true},         {kDay + kSecond, 1, true},     {2 * kDay + kSecond, 2, true},
    {3 * kDay + kSecond, 3, true}, {4 * kDay + kSecond, 4, true}, {5 * kDay + kSecond, 5, true},
    {6 * kDay + kSecond, 6, true}, {6 * kDay + 2 * kSecond, 0},  // the seventh claim ended the cycle
};

// Days count from the cycle's first moment, not from the last claim. Three days and an hour after
// F, indexes 1, 2 and 3 are all due and go one per load; the load at three days and four hours
// finds nothing, and index 4 opens a second past day four. After ten days, claiming index 1 ends
// the cycle. The load an hour later starts a new one at F + 10 days 1 hour, so its index 1 opens
// at F + 11 days 1 hour 1 second.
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
                     3}),
    [](const auto& info) { return std::string(info.param.name); });

// A first load stores its own moment without any claim: F is 12:00, and five hours on is 17:00.
TEST(CalendarStore, KeepsTheFirstMomentInTheClocksTextForm) {
  ProgressionWorld w;
  w.Load(Moment(hours(5)));
  EXPECT_EQ(w.prefs.GetString("PlayerLoginDateTime"), "2026-12-23T17:00:00Z");
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 0);
}

TEST(CalendarStore, AnUnreadableMomentIsLoggedOnceAndReplaced) {
  ProgressionWorld w;
  w.prefs.SetString("PlayerLoginDateTime", "12/23/2026 12:00:00 PM");
  w.prefs.SetInt("DailyReward", 4);
  LogCapture log;
  w.Load(Moment(hours(2)));
  int lines = 0;
  // The comparison adds 1 for each matching line, so a second warning would make the count 2.
  for (const std::string& line : log.lines()) lines += line.find("cannot be read") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(w.prefs.GetString("PlayerLoginDateTime"), "2026-12-23T14:00:00Z");
  EXPECT_EQ(w.prefs.GetInt("DailyReward"), 0);
  EXPECT_TRUE(DailyRewards::instance->IsRewardAvailable());
}

TEST(CalendarStore, AnUnreadableMomentReachesTheLogEscapedAndCut) {
  ProgressionWorld w;
  // Two escape sequences and a bell in front of 500 letters, 514 bytes in all, so that both the
  // escaping and the cut have something to act on.
  w.prefs.SetString("PlayerLoginDateTime", "\x1b]0;owned\x07\x1b[2J" + std::string(500, 'x'));
  LogCapture log;
  w.Load(Moment());
  std::string line;
  for (const std::string& l : log.lines())
    if (l.find("cannot be read") != std::string::npos) line = l;
  // Must come first: an empty line would pass both the control character check and the length
  // check.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << "no terminal control sequence reaches the terminal";
  EXPECT_NE(line.find("\\x1b]0;owned\\x07"), std::string::npos) << line;
  EXPECT_LT(line.size(), 200u) << "cut, not 500 bytes of it";
}

TEST(CalendarStore, TheGridSceneGrantsSkinDaysThroughTheGridShop) {
  ProgressionWorld w(content::ShopLayout::Grid);
  // One claim made and a first moment of F, written before the load that reads them, put index 1,
  // an Uncommon skin, on offer a day and a second later.
  w.prefs.SetInt("DailyReward", 1);
  w.prefs.SetString("PlayerLoginDateTime", FormatUtc(Moment()));
  w.Load(Moment(kDay + kSecond));
  // The horizontal shop does not exist in this layout, so the skin has to come through SkinsPanel.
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
