/*
 * Drives the ad components of an AdsWorld through loading, showing, closing and failing, and
 * checks what the simulated network was asked against what reached the report sink. Tests advance
 * time by frames, because the network's answers and the components' reactions arrive on later
 * frames. LoadTimes reads the request log, while Reports and the probe show the effects seen by
 * the rest of the game. Two parameterised suites then repeat a scenario over component copies and
 * over spoiled account values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/liveops/AdsTestWorld.h"
#include "platform/engine/Log.h"

namespace crumble {

// The ad units by name in the case list (beside the enumeration's namespace, where gtest looks).
static void PrintTo(AdFormat format, std::ostream* os) {
  *os << (format == AdFormat::Rewarded ? "Rewarded" : "Interstitial");
}

namespace {

using testing::AdsWorld;
using testing::AdsWorldOptions;
using Kind = SimulatedAdNetwork::RequestKind;
using Strings = std::vector<std::string>;

// Keeps the order of the request log, so neighbouring entries are successive attempts of the same
// unit.
std::vector<double> LoadTimes(const AdsWorld& w, AdFormat format) {
  std::vector<double> out;
  for (const auto& r : w.network->requests())
    if (r.kind == Kind::Load && r.format == format) out.push_back(r.realtime);
  return out;
}

class LoadFailure : public ::testing::TestWithParam<AdFormat> {};

// A fill of 0 makes each load fail. The gap between attempts is the 0.5 s answer time plus a 3 s
// wait, so attempts fall near 0, 3.5, 7 and so on up to 28 s: about nine in 30 s, one more than
// the eight demanded. A steady gap also rules out a delay that grows with each failure.
TEST_P(LoadFailure, RetriesOnceThreeSecondsAfterEachFailureForEver) {
  AdsWorldOptions options;
  options.network.fill = 0;
  options.network.latencySeconds = 0.5;
  AdsWorld w(options);
  w.Seconds(30);
  const std::vector<double> loads = LoadTimes(w, GetParam());
  ASSERT_GE(loads.size(), 8u);
  // Request times fall on frame boundaries, hence a tolerance of one and a half frames, 25 ms,
  // instead of equality.
  for (std::size_t i = 1; i < loads.size(); ++i)
    EXPECT_NEAR(loads[i] - loads[i - 1], 0.5 + 3.0, 1.5 * testing::kFrame) << "load " << i;
  // The social SDK's activation line does not count here, since Reports() skips lines without an
  // "event" key.
  EXPECT_EQ(w.Reports(), Strings{}) << "a failed load is not reported";
}

INSTANTIATE_TEST_SUITE_P(BothUnits, LoadFailure,
                         ::testing::Values(AdFormat::Interstitial, AdFormat::Rewarded), [](const auto& info) {
                           return info.param == AdFormat::Rewarded ? "Rewarded" : "Interstitial";
                         });

TEST(AdNetworkManager, ClosingARewardedVideoReportsItsEndBeforeTheNextLoad) {
  AdsWorld w;
  w.UntilReady();
  w.advertisement->ShowRewardedAdToTrippleReward();
  w.Seconds(1);
  w.network->CloseNow();
  w.Frames(1);  // the hidden notification arrives
  const auto& requests = w.network->requests();
  ASSERT_EQ(requests.back().kind, Kind::Load);
  ASSERT_EQ(requests.back().format, AdFormat::Rewarded);
  // The spy stores the number of requests already made at each report. If the log now holds five
  // entries, the last being the reload, the closing report must have seen four; five would mean
  // that the load went first.
  EXPECT_EQ(w.statistics->requestsAtReport.back(), requests.size() - 1)
      << "the \"watched\" report came before the load was asked";
  EXPECT_EQ(w.Reports().back(), "statistics:video_ads_watch:rewarded:x3_reward:watched");
}

// With two seconds of latency the first load is still pending after half a second, so the show
// request has nothing to display. The second load must appear within one frame, not after the
// three-second wait that follows a failed load.
TEST(AdNetworkManager, AFailedDisplayReloadsAtOnceAndReportsNothing) {
  AdsWorldOptions options;
  options.network.latencySeconds = 2;
  AdsWorld w(options);
  w.Seconds(0.5);  // started; the first loads are still on their way
  ASSERT_EQ(w.CountRequests(Kind::Load, AdFormat::Rewarded), 1);
  w.ClearReports();
  w.advertisement->ShowRewardedAdToGetMoney();
  w.Frames(1);
  EXPECT_EQ(w.CountRequests(Kind::Load, AdFormat::Rewarded), 2);
  EXPECT_EQ(w.Reports(), Strings{});
  EXPECT_EQ(w.probe->heard, Strings{});
}

// Both units have loaded by the time UntilReady returns, yet the probe counts one change, which
// belongs to the rewarded unit. The two seconds after closing leave room for the interstitial's
// reload, so an announcement from it would be counted.
TEST(AdNetworkManager, OnlyALoadedRewardedVideoAnnouncesAvailability) {
  AdsWorld w;
  w.UntilReady();
  EXPECT_EQ(w.probe->availabilityChanges, 1);
  w.interstitials->ShowInterstitial("loose");
  w.network->CloseNow();
  w.Seconds(2);
  EXPECT_EQ(w.probe->availabilityChanges, 1) << "a reloaded interstitial announces nothing";
}

// Building the world runs no frame, so the first check sees what construction set. Overwriting
// both ids before the first frame then shows that start writes them again.
TEST(AdNetworkManager, TheUnitIdsComeFromTheAccountAtConstructionAndAgainAtStart) {
  AdsWorld w;
  const AdAccount account = testing::TestAccount();
  EXPECT_EQ(w.adapter->interstitialAdUnitId, account.interstitialUnitId);
  w.adapter->interstitialAdUnitId = "changed";
  w.adapter->rewardedAdUnitId = "changed";
  w.Frames(1);
  EXPECT_EQ(w.adapter->interstitialAdUnitId, account.interstitialUnitId);
  EXPECT_EQ(w.adapter->rewardedAdUnitId, account.rewardedUnitId);
}

// ---- copies made by a later scene load

struct CopyCase {
  const char* name;
  // Adds a second component of the case's type; returning the base type lets one table hold three
  // different classes.
  std::function<Component&(GameObject&)> add;
  // Reads the singleton at the time of the call, so the test can compare the holder before and
  // after the copy appears.
  std::function<Component*()> instance;
};

// Found by gtest through the argument's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.name;
}

class SingletonCopy : public ::testing::TestWithParam<CopyCase> {};

// The first frame lets the originals start before the copy arrives. The copy's whole object must
// be gone a frame later, and the singleton must still be the first component.
TEST_P(SingletonCopy, RemovesItselfAndLeavesTheFirstWorking) {
  const CopyCase& c = GetParam();
  AdsWorld w;
  w.Frames(1);
  Component* first = c.instance();
  GameObject& copy = w.world.CreateObject("AdsCopy");
  c.add(copy);
  w.Frames(1);
  EXPECT_EQ(c.instance(), first);
  EXPECT_EQ(w.world.Find("AdsCopy"), nullptr);

  w.UntilReady();
  // CountRequests also matches the format, and initialisation is counted under Interstitial. A
  // second entry would mean that the copy had initialised the SDK again.
  EXPECT_EQ(w.CountRequests(Kind::Initialize, AdFormat::Interstitial), 1);
  w.ClearReports();
  w.advertisement->ShowRewardedAdToTrippleReward();
  w.network->WatchToEnd();
  w.Seconds(6);
  // Exact lists catch duplicates as well as losses: a copy still listening would raise the reward
  // or send a report twice.
  EXPECT_EQ(w.probe->heard, Strings{"REWARD_TRIPLED"});
  EXPECT_EQ(w.Reports(),
            (Strings{"statistics:video_ads_started:rewarded:x3_reward:start", "engine:videoTotal",
                     "social:videoTotal", "statistics:video_ads_watch:rewarded:x3_reward:watched"}));
}

INSTANTIATE_TEST_SUITE_P(
    AdComponents, SingletonCopy,
    ::testing::Values(
        CopyCase{"AdNetworkManager",
                 [](GameObject& o) -> Component& {
                   return o.AddComponent<AdNetworkManager>(testing::TestAccount());
                 },
                 [] { return static_cast<Component*>(AdNetworkManager::Instance.get()); }},
        CopyCase{"AdvertisementManager",
                 [](GameObject& o) -> Component& { return o.AddComponent<AdvertisementManager>(); },
                 [] { return static_cast<Component*>(AdvertisementManager::Instance.get()); }},
        CopyCase{"InterstitialsManager",
                 [](GameObject& o) -> Component& { return o.AddComponent<InterstitialsManager>(); },
                 [] { return static_cast<Component*>(InterstitialsManager::Instance.get()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bad account values: no ads, one clear line, the game goes on

struct AccountCase {
  const char* name;
  // Changes one value of an otherwise well-formed account, so the outcome can be put down to that
  // value alone.
  std::function<void(AdAccount&)> spoil;
  const char* line;  // the one log line expected, in part
  bool interstitialLoads;
  bool rewardedLoads;
};

void PrintTo(const AccountCase& c, std::ostream* os) {
  *os << c.name;
}

class BadAccount : public ::testing::TestWithParam<AccountCase> {};

TEST_P(BadAccount, LogsOneLineWithoutTheValueAndPlaysOnWithoutThoseAds) {
  const AccountCase& c = GetParam();
  AdsWorldOptions options;
  c.spoil(options.account);
  // Must exist before the world, so that lines logged while the components are constructed are
  // captured too.
  LogCapture log;
  AdsWorld w(options);
  w.Seconds(10);
  int matching = 0;
  for (const std::string& line : log.lines()) {
    matching += line.find(c.line) != std::string::npos;
    // The malformed values contain this marker, so finding it in a line means that the value was
    // printed instead of just named.
    EXPECT_EQ(line.find("Zq9"), std::string::npos) << "an account value reached the log: " << line;
  }
  EXPECT_EQ(matching, 1);
  EXPECT_EQ(w.adapter->IsInterstitialReady(), c.interstitialLoads);
  EXPECT_EQ(w.adapter->IsRewardedVideoReady(), c.rewardedLoads);

  w.advertisement->ShowRewardedAdToTrippleReward();
  w.interstitials->ShowInterstitial("loose");
  w.Seconds(1);
  if (!c.rewardedLoads) {
    EXPECT_EQ(w.probe->heard, Strings{});
  }
  // With one good unit left, its ad may rightly be on screen, so an empty screen is demanded only
  // when neither unit loads.
  if (!c.interstitialLoads && !c.rewardedLoads) {
    EXPECT_FALSE(w.network->showing());
  }
}

// A bad key stops both units, a bad unit id only its own. The key with a space is 3 + 82 + 1 = 86
// characters, as long as the well-formed 43 + 43, so its length cannot be what gets it rejected.
INSTANTIATE_TEST_SUITE_P(
    Values, BadAccount,
    ::testing::Values(
        AccountCase{"ShortKey", [](AdAccount& a) { a.sdkKey = "Zq9-not-a-key"; }, "SDK key is malformed",
                    false, false},
        AccountCase{"KeyWithASpace", [](AdAccount& a) { a.sdkKey = "Zq9" + std::string(82, 'a') + " "; },
                    "SDK key is malformed", false, false},
        AccountCase{"NoKey", [](AdAccount& a) { a.sdkKey.clear(); }, "no ad network SDK key", false, false},
        AccountCase{"UpperCaseRewardedUnit", [](AdAccount& a) { a.rewardedUnitId = "Zq900000000000BB"; },
                    "rewarded ad unit id is malformed", true, false},
        AccountCase{"ShortInterstitialUnit", [](AdAccount& a) { a.interstitialUnitId = "Zq9"; },
                    "interstitial ad unit id is malformed", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble
