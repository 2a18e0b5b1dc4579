/*
 * Follows a rewarded video from the request to its reward, its reports and its effect on the next
 * interstitial. Most tests wait until both units are loaded, clear the reports, ask for a video,
 * let the simulated network finish or close it, and run enough frames for the notifications to
 * arrive. The probe then tells which reward was raised and Reports() what was sent. The last test
 * calls the handlers directly, to reach a state that no request method produces.
 */
#include <gtest/gtest.h>

#include "game/liveops/AdsTestWorld.h"

namespace crumble {
namespace {

using testing::AdsWorld;
using Strings = std::vector<std::string>;

// Matches the short form that AdsWorld::Reports() builds, for example
// "statistics:video_ads_watch:rewarded:x3_reward:watched".
std::string Rewarded(const std::string& event, const std::string& placement, const std::string& result) {
  return "statistics:" + event + ":rewarded:" + placement + ":" + result;
}

// No frame runs between the two calls, and the second replaces the remembered type while the first
// video stays up. The start, the end and the reward therefore all carry "free_money", and the
// tripled reward is never raised.
TEST(RewardedVideo, TwoRequestsBeforeTheRewardGrantTheRewardOfTheSecond) {
  AdsWorld w;
  w.UntilReady();
  w.ClearReports();
  w.advertisement->ShowRewardedAdToTrippleReward();
  w.advertisement->ShowRewardedAdToGetMoney();  // the video of the first is already on screen
  ASSERT_TRUE(w.network->WatchToEnd());
  w.Seconds(6);
  EXPECT_EQ(w.probe->heard, Strings{"GET_FREE_MONEY"});
  EXPECT_EQ(w.Reports(),
            (Strings{Rewarded("video_ads_started", "free_money", "start"), "engine:videoTotal",
                     "social:videoTotal", Rewarded("video_ads_watch", "free_money", "watched")}));
}

struct RewardCase {
  const char* name;
  // A member pointer, so the same test body can call each of the four request methods.
  void (AdvertisementManager::*request)();
  // The name that RewardProbe records for the event, not the event kind itself.
  const char* event;
  const char* placement;
};

void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << c.name;
}

class EarnedReward : public ::testing::TestWithParam<RewardCase> {};

// Plays one video to its end, then asks for an interstitial twice, before and after the countdown
// event. The first request must be swallowed whole and the second must go through, which shows
// that the hold is lifted by the event and not by time.
TEST_P(EarnedReward, RaisesItsEventCountsTheVideoAndHoldsBackTheNextInterstitialUntilTheCountdown) {
  const RewardCase& c = GetParam();
  AdsWorld w;
  w.UntilReady();
  w.ClearReports();
  (w.advertisement->*c.request)();
  ASSERT_TRUE(w.network->WatchToEnd());
  w.Seconds(6);
  EXPECT_EQ(w.probe->heard, Strings{c.event});
  EXPECT_EQ(w.Reports(), (Strings{Rewarded("video_ads_started", c.placement, "start"), "engine:videoTotal",
                                  "social:videoTotal", Rewarded("video_ads_watch", c.placement, "watched")}));

  w.ClearReports();
  w.interstitials->ShowInterstitial("loose");
  // Gives a wrongly started display time to reach the network before its show requests are
  // counted.
  w.Frames(2);
  EXPECT_EQ(w.Reports(), Strings{}) << "held back: no advert, no report, no \"ad_shown_interstitial\"";
  EXPECT_EQ(w.CountRequests(SimulatedAdNetwork::RequestKind::Show, AdFormat::Interstitial), 0);

  w.bus->TriggerEvent(EventKind::COUNTDOWN_STARTED);
  w.interstitials->ShowInterstitial("loose");
  // Read in the same frame as the request, so the "video_ads_started" line, which comes with the
  // display itself, is not in the list yet.
  EXPECT_EQ(w.Reports(), (Strings{"statistics:video_ads_available:interstitial:loose:success",
                                  "engine:ad_shown_interstitial", "social:ad_shown_interstitial"}));
  ASSERT_TRUE(w.network->showing());
  EXPECT_EQ(w.network->showing()->format, AdFormat::Interstitial);
}

// A new reward type needs a row here, with its request method, event and placement, to be covered.
INSTANTIATE_TEST_SUITE_P(
    EveryRewardType, EarnedReward,
    ::testing::Values(RewardCase{"TrippleReward", &AdvertisementManager::ShowRewardedAdToTrippleReward,
                                 "REWARD_TRIPLED", "x3_reward"},
                      RewardCase{"RandomSkin", &AdvertisementManager::ShowRewardedAdToGetRandomSkin,
                                 "GET_RANDOM_SKIN", "random_skin"},
                      RewardCase{"FreeMoney", &AdvertisementManager::ShowRewardedAdToGetMoney,
                                 "GET_FREE_MONEY", "free_money"},
                      RewardCase{"TrippleRewardOnLoose",
                                 &AdvertisementManager::ShowRewardedAdToTrippleLooseReward,
                                 "REWARD_TRIPLED_ON_LOOSE", "x3_reward_on_loose"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ViewingCase {
  const char* name;
  bool click;
  bool watchToEnd;  // else closed a second after it appeared
  // The full list in order, so a missing, doubled or misplaced report fails the case.
  Strings reports;
  Strings heard;
};

void PrintTo(const ViewingCase& c, std::ostream* os) {
  *os << c.name;
}

class Viewing : public ::testing::TestWithParam<ViewingCase> {};

// Covers the four combinations of clicking or not and finishing or not. The reward depends on
// finishing alone, the wording of the end report on the click alone.
TEST_P(Viewing, ReportsItsEndAndRewardsOnlyAVideoWatchedToTheEnd) {
  const ViewingCase& c = GetParam();
  AdsWorld w;
  w.UntilReady();
  w.ClearReports();
  w.advertisement->ShowRewardedAdToTrippleReward();
  w.Seconds(1);
  if (c.click) {
    ASSERT_TRUE(w.network->Click());
  }
  // Gives the click a frame of its own before the video is ended.
  w.Frames(1);
  if (c.watchToEnd) {
    ASSERT_TRUE(w.network->WatchToEnd());
  } else {
    ASSERT_TRUE(w.network->CloseNow());
  }
  w.Seconds(6);
  EXPECT_EQ(w.Reports(), c.reports);
  EXPECT_EQ(w.probe->heard, c.heard);
}

const std::string kStart = Rewarded("video_ads_started", "x3_reward", "start");
const std::string kClicked = Rewarded("video_ads_watch", "x3_reward", "clicked");
// Marks an end without a click, not a full viewing: a video closed after a second is reported with
// this line too.
const std::string kWatched = Rewarded("video_ads_watch", "x3_reward", "watched");

// In the finished cases the videoTotal pair stands before the last line, so the reward is handled
// before the end is reported. A click adds its own line and turns the last one from "watched" into
// "clicked".
INSTANTIATE_TEST_SUITE_P(
    Endings, Viewing,
    ::testing::Values(ViewingCase{"ClickedThenClosed", true, false, {kStart, kClicked, kClicked}, {}},
                      ViewingCase{"ClickedThenWatched",
                                  true,
                                  true,
                                  {kStart, kClicked, "engine:videoTotal", "social:videoTotal", kClicked},
                                  {"REWARD_TRIPLED"}},
                      ViewingCase{"ClosedEarly", false, false, {kStart, kWatched}, {}},
                      ViewingCase{"Watched",
                                  false,
                                  true,
                                  {kStart, "engine:videoTotal", "social:videoTotal", kWatched},
                                  {"REWARD_TRIPLED"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only an earned reward sets rewardedVideoWatched. After an early close the flag stays false, and
// the interstitial is shown without waiting for a countdown.
TEST(RewardedVideo, ClosedEarlyLeavesTheNextInterstitialDue) {
  AdsWorld w;
  w.UntilReady();
  w.advertisement->ShowRewardedAdToTrippleReward();
  w.Seconds(1);
  ASSERT_TRUE(w.network->CloseNow());
  w.Seconds(1);
  EXPECT_FALSE(w.interstitials->rewardedVideoWatched);
  w.ClearReports();
  w.interstitials->ShowInterstitial("loose");
  EXPECT_EQ(w.Reports(), (Strings{"statistics:video_ads_available:interstitial:loose:success",
                                  "engine:ad_shown_interstitial", "social:ad_shown_interstitial"}));
}

// Availability drops within the show call itself, before any frame. Two frames after closing, the
// reload is under way but needs about 30 frames at the default half second; the 60 frames of the
// last wait cover it.
TEST(RewardedVideo, AvailabilityFollowsTheRewardedUnitAtTheMomentOfTheCall) {
  AdsWorld w;
  EXPECT_FALSE(w.advertisement->IsVideoAvailable()) << "nothing is ready before the first load";
  w.UntilReady();
  EXPECT_TRUE(w.advertisement->IsVideoAvailable());
  w.advertisement->ShowRewardedAdToGetRandomSkin();
  EXPECT_FALSE(w.advertisement->IsVideoAvailable()) << "a shown video is used up";
  w.network->CloseNow();
  w.Frames(2);
  EXPECT_FALSE(w.advertisement->IsVideoAvailable()) << "the next one is still loading";
  w.Seconds(1);
  EXPECT_TRUE(w.advertisement->IsVideoAvailable());
}

// After two seconds the first load has failed and the next attempt is not due until about 3.5 s.
// The six seconds that follow include further failed attempts, so a request kept for later would
// show itself.
TEST(RewardedVideo, RequestWithNothingReadyShowsNothingAndGrantsNothing) {
  testing::AdsWorldOptions options;
  options.network.fill = 0;
  AdsWorld w(options);
  w.Seconds(2);
  w.ClearReports();
  w.advertisement->ShowRewardedAdToGetMoney();
  w.Seconds(6);
  EXPECT_FALSE(w.network->showing());
  EXPECT_EQ(w.Reports(), Strings{});
  EXPECT_EQ(w.probe->heard, Strings{});
}

TEST(RewardedVideo, ATypeOutsideTheTableRaisesNoEventAndReportsNothingButStillCounts) {
  AdsWorld w;
  // The social SDK starts on the second frame, and events sent by name before that are dropped;
  // "social:videoTotal" below depends on it.
  w.Frames(2);
  w.ClearReports();
  w.advertisement->advertisementType = static_cast<AdvertisementType>(7);
  // Set beforehand so that the reset made by OnRewardedVideoStarted can be seen.
  w.advertisement->isVideoWasClicked = true;
  w.advertisement->OnRewardedVideoStarted();
  EXPECT_FALSE(w.advertisement->isVideoWasClicked);
  w.advertisement->RewardedVideoAdEnded();
  w.advertisement->OnRewardedVideoWatched();
  EXPECT_EQ(w.probe->heard, Strings{});
  // The start and end handlers add no statistics line for the unknown type, while the watched
  // handler still counts the video and holds back the next interstitial.
  EXPECT_EQ(w.Reports(), (Strings{"engine:videoTotal", "social:videoTotal"}));
  EXPECT_TRUE(w.interstitials->rewardedVideoWatched);
}

}  // namespace
}  // namespace crumble
