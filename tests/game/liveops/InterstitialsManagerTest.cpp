/*
 * Runs the interstitial manager in a simulated ad world and checks what it reports, and in which
 * order, after a viewer's action. A test builds its own AdsWorld, lets time pass until an ad is
 * loaded or the load has had time to fail, and clears the reports so that start-up lines do not
 * count. It then calls ShowInterstitial with a placement, plays the viewer through the network and
 * reads Reports(). The hold-back tests turn on the rewardedVideoWatched flag, which a watched
 * reward sets and the countdown event clears.
 */
#include <gtest/gtest.h>

#include "game/liveops/AdsTestWorld.h"

namespace crumble {
namespace {

using testing::AdsWorld;
using Strings = std::vector<std::string>;

std::string Interstitial(const std::string& event, const std::string& result) {
  return "statistics:" + event + ":interstitial:loose:" + result;
}

struct InterstitialCase {
  const char* name;
  bool click;
  Strings reports;  // after the availability report and "ad_shown_interstitial"
};

void PrintTo(const InterstitialCase& c, std::ostream* os) {
  *os << c.name;
}

class InterstitialViewing : public ::testing::TestWithParam<InterstitialCase> {};

TEST_P(InterstitialViewing, ReportsStartClicksAndAnEndOnlyWhenNotClicked) {
  const InterstitialCase& c = GetParam();
  AdsWorld w;
  w.UntilReady();
  w.ClearReports();
  w.interstitials->ShowInterstitial("loose");
  w.Seconds(1);
  if (c.click) {
    ASSERT_TRUE(w.network->Click());
  }
  w.Frames(1);
  ASSERT_TRUE(w.network->WatchToEnd());
  w.Seconds(6);
  Strings expected = {Interstitial("video_ads_available", "success"), "engine:ad_shown_interstitial",
                      "social:ad_shown_interstitial"};
  // The first three reports come from the request itself and are the same in both cases, so a case
  // lists just what follows: the start, then "watched" or "clicked". A clicked ad that also runs
  // to its end must not add "watched".
  expected.insert(expected.end(), c.reports.begin(), c.reports.end());
  EXPECT_EQ(w.Reports(), expected);
  EXPECT_TRUE(w.adapter->IsInterstitialReady()) << "a closed interstitial is loaded again";
}

INSTANTIATE_TEST_SUITE_P(Endings, InterstitialViewing,
                         ::testing::Values(InterstitialCase{"Watched",
                                                            false,
                                                            {Interstitial("video_ads_started", "start"),
                                                             Interstitial("video_ads_watch", "watched")}},
                                           InterstitialCase{"Clicked",
                                                            true,
                                                            {Interstitial("video_ads_started", "start"),
                                                             Interstitial("video_ads_watch", "clicked")}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Interstitials, NotReadySendsNotAvailableStartsALoadAndShowsNothing) {
  testing::AdsWorldOptions options;
  // With a fill of 0 the loads fail, so no ad is ready however long the world runs.
  options.network.fill = 0;
  AdsWorld w(options);
  w.Seconds(1);
  w.ClearReports();
  // Loads asked for during start-up are already in this count, so the test looks for a rise of one
  // and not for a total.
  const int loadsBefore = w.CountRequests(SimulatedAdNetwork::RequestKind::Load, AdFormat::Interstitial);
  w.interstitials->ShowInterstitial("loose");
  EXPECT_EQ(w.Reports(), (Strings{Interstitial("video_ads_available", "not_available"),
                                  "engine:ad_shown_interstitial", "social:ad_shown_interstitial"}));
  EXPECT_EQ(w.CountRequests(SimulatedAdNetwork::RequestKind::Load, AdFormat::Interstitial), loadsBefore + 1);
  EXPECT_EQ(w.CountRequests(SimulatedAdNetwork::RequestKind::Show, AdFormat::Interstitial), 0);
  w.Seconds(1);
  EXPECT_FALSE(w.network->showing());
}

TEST(Interstitials, HoldBackLastsFromARewardToTheNextCountdownWhateverTheTimeBetween) {
  AdsWorld w;
  w.UntilReady();
  w.interstitials->OnRewardedVideoWatched();  // a reward earned in the shop before the round
  w.Seconds(30);
  w.ClearReports();
  w.interstitials->ShowInterstitial("loose");
  // The second call shows that a refused request does not use up the hold-back.
  w.interstitials->ShowInterstitial("loose");
  EXPECT_EQ(w.Reports(), Strings{});

  w.bus->TriggerEvent(EventKind::COUNTDOWN_STARTED);
  EXPECT_FALSE(w.interstitials->rewardedVideoWatched);
  w.interstitials->ShowInterstitial("loose");
  EXPECT_EQ(w.Reports().front(), Interstitial("video_ads_available", "success"));
}

TEST(Interstitials, EveryReportCarriesThePlacementOfTheLastRequest) {
  AdsWorld w;
  w.UntilReady();
  w.ClearReports();
  w.interstitials->ShowInterstitial("menu");
  w.network->WatchToEnd();
  w.Seconds(6);
  // The engine and social reports carry no placement, so they are skipped.
  for (const std::string& r : w.Reports())
    if (r.starts_with("statistics:")) {
      EXPECT_NE(r.find(":interstitial:menu:"), std::string::npos) << r;
    }
  EXPECT_EQ(w.interstitials->placement, "menu");
}

TEST(Interstitials, ADisabledManagerNoLongerHearsTheCountdown) {
  AdsWorld w;
  w.Frames(1);
  w.interstitials->OnRewardedVideoWatched();
  w.interstitials->SetEnabled(false);
  // In the hold-back test this event clears the flag. Here the flag has to stay set, because the
  // disabled manager does not receive the event.
  w.bus->TriggerEvent(EventKind::COUNTDOWN_STARTED);
  EXPECT_TRUE(w.interstitials->rewardedVideoWatched);
}

}  // namespace
}  // namespace crumble
