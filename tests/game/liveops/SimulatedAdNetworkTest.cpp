/*
 * Pins down the timing, order and outcome of what the simulated ad network announces for starting,
 * loading and showing ads. The fixture subscribes to its notifications and writes them down as
 * short strings with the frame they came in, so a test calls the network, runs frames and compares
 * the list. Start has to come before a load that should succeed, and a load before a show. Start
 * and LoadRewarded clear the list, which leaves a test with the notifications of its own steps.
 * Fill rates and the network's lifetime are tested on separate worlds without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble {
namespace {

constexpr double kFrame = 1.0 / 60.0;
const std::string kKey = std::string(80, 'K') + "-_0123";
// Sixteen lower-case hex digits, a form the network accepts, unlike the "Zq9-bad" of the malformed
// unit test. Both formats use this same id, which shows that their ads are kept apart.
const std::string kUnit = "0123456789abcdef";
using Strings = std::vector<std::string>;

// A world with the network as its service and every notification written down as "what@frame".
struct NetworkTest : ::testing::Test {
  explicit NetworkTest(SimulatedAdNetworkConfig config = {}, std::uint64_t seed = 3) : world(seed) {
    auto owned = std::make_unique<SimulatedAdNetwork>(world, config);
    // The raw pointer is taken before ownership moves to the world, and it stays valid as long as
    // the world does.
    net = owned.get();
    world.AddService<AdMediationSdk>(std::move(owned));
    Listen(net->interstitial, "i.");
    Listen(net->rewarded, "r.");
    // The reward exists for the rewarded format alone, so it is not part of Listen.
    subs.push_back(net->rewarded.receivedReward.Subscribe(
        [this](const std::string&, const AdReward&) { Note("r.reward"); }));
    subs.push_back(net->onSdkInitialized.Subscribe([this](const SdkConfiguration&) { Note("initialized"); }));
  }
  void Listen(AdMediationSdk::UnitNotifications& n, const std::string& p) {
    // The prefix is captured by value, because the string passed in is a temporary that is gone
    // when the notification comes.
    subs.push_back(n.loaded.Subscribe([this, p](const std::string&) { Note(p + "loaded"); }));
    subs.push_back(n.loadFailed.Subscribe([this, p](const std::string&, AdError e) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal put before a temporary.
      std::string note = p + "loadFailed";
      // No fill is the ordinary failure and is written bare. Other errors carry their number, as
      // in "r.loadFailed(-5601)", so a test can tell the reasons apart.
      if (e != AdError::NoFill) note.append("(").append(std::to_string(static_cast<int>(e))).append(")");
      Note(note);
    }));
    subs.push_back(n.displayFailed.Subscribe([this, p](const std::string&, AdError e) {
      Note(p + (e == AdError::AlreadyShowing ? "displayFailed(showing)" : "displayFailed"));
    }));
    subs.push_back(n.displayed.Subscribe([this, p](const std::string&) { Note(p + "displayed"); }));
    subs.push_back(n.clicked.Subscribe([this, p](const std::string&) { Note(p + "clicked"); }));
    subs.push_back(n.hidden.Subscribe([this, p](const std::string&) { Note(p + "hidden"); }));
  }
  void Note(const std::string& what) {
    // Both lists grow together. The tests that read frames[0] do so when the lists are fresh or
    // have just been cleared by Start, so it belongs to heard[0].
    heard.push_back(what);
    frames.push_back(world.time().frameCount());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  // Adding 0.5 rounds to the nearest frame. Without it, a quotient falling just under a whole
  // number would be cut down and lose a frame; 3.1 s gives 186 frames.
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  void Start() {
    net->SetSdkKey(kKey);
    net->InitializeSdk();
    // The network needs 0.25 s to start, so 0.5 s is enough. It also leaves the world at frame 30,
    // which the load test counts from.
    Seconds(0.5);
    ASSERT_TRUE(net->IsInitialized());
    heard.clear();
    frames.clear();
  }
  void LoadRewarded() {
    net->LoadRewardedAd(kUnit);
    // One second is longer than the default load latency of 0.5 s, so the answer has arrived by
    // the check.
    Seconds(1);
    ASSERT_TRUE(net->IsRewardedAdReady(kUnit));
    heard.clear();
  }

  World world;
  World::Scope current_{world};  // the tests call the game between frames too
  SimulatedAdNetwork* net = nullptr;
  // Declared after the world and so dropped before it, while the network that raises the
  // notifications still exists.
  std::vector<Subscription> subs;
  Strings heard;
  std::vector<std::int64_t> frames;
};

TEST_F(NetworkTest, StartsAShortWhileAfterItIsAskedNeverInsideTheCall) {
  net->SetSdkKey(kKey);
  Frames(3);
  net->InitializeSdk();
  // The second request comes while the first is still pending and must not lead to a second
  // notification.
  net->InitializeSdk();
  EXPECT_FALSE(net->IsInitialized());
  EXPECT_TRUE(heard.empty()) << "nothing is raised inside the call";
  Seconds(1);
  EXPECT_TRUE(net->IsInitialized());
  EXPECT_EQ(heard, Strings{"initialized"}) << "raised once, however often it is asked";
  // The request is made at frame 3, and 0.25 s at 60 frames a second is 15 frames, so the
  // notification comes at frame 18.
  EXPECT_EQ(frames[0], 3 + 15) << "initSeconds (0.25 s) after the request";
}

TEST_F(NetworkTest, ALoadIsAnsweredOnceAfterTheLatencyAndTheUnitStaysReady) {
  Start();
  net->LoadInterstitial(kUnit);
  EXPECT_FALSE(net->IsInterstitialReady(kUnit));
  Seconds(2);
  EXPECT_EQ(heard, Strings{"i.loaded"});
  // Start leaves the world at frame 30 and 0.5 s is 30 frames more, so the answer comes at frame
  // 60. The other 1.5 s would reveal a second answer.
  EXPECT_EQ(frames[0], 30 + 30) << "0.5 s after the load asked at frame 30";
  EXPECT_TRUE(net->IsInterstitialReady(kUnit));
  EXPECT_FALSE(net->IsRewardedAdReady(kUnit)) << "each format has its own ads";
  EXPECT_FALSE(net->IsInterstitialReady("fedcba9876543210"));
}

TEST_F(NetworkTest, LoadsBeforeTheStartFail) {
  // A load asked for too early is still answered, with a failure, so a caller waiting for a reply
  // is not left hanging.
  net->LoadRewardedAd(kUnit);
  Seconds(1);
  EXPECT_EQ(heard, Strings{"r.loadFailed(-5601)"});
}

// ---- fill

std::vector<bool> Fills(double fill, std::uint64_t seed, int loads) {
  // A new world for each call means that the draws depend on the seed and the loads of this call
  // and on nothing from an earlier one.
  World world(seed);
  SimulatedAdNetworkConfig config;
  config.fill = fill;
  // 0.1 s is 6 frames, inside the 10 run after each load, so a load is answered before the next is
  // asked and the results keep the order of the loads.
  config.latencySeconds = 0.1;
  SimulatedAdNetwork net(world, config);
  std::vector<bool> out;
  Subscription a = net.interstitial.loaded.Subscribe([&](const std::string&) { out.push_back(true); });
  Subscription b =
      net.interstitial.loadFailed.Subscribe([&](const std::string&, AdError) { out.push_back(false); });
  net.SetSdkKey(kKey);
  net.InitializeSdk();
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  for (int i = 0; i < loads; ++i) {
    net.LoadInterstitial(kUnit);
    for (int f = 0; f < 10; ++f) world.Frame(kFrame);
  }
  return out;
}

TEST(NetworkFill, FollowsTheRateAndRepeatsWithTheSeed) {
  const auto all = Fills(1.0, 5, 50);
  const auto none = Fills(0.0, 5, 50);
  const auto half = Fills(0.5, 5, 400);
  // The sizes show that each load got exactly one answer, filled or not.
  ASSERT_EQ(all.size(), 50u);
  ASSERT_EQ(none.size(), 50u);
  EXPECT_EQ(std::count(all.begin(), all.end(), true), 50);
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
  const auto filled = std::count(half.begin(), half.end(), true);
  // 200 of 400 are expected with a standard deviation of 10, so 150 and 250 lie five deviations
  // away. The seed is fixed, so the outcome does not change between runs.
  EXPECT_GT(filled, 150);
  EXPECT_LT(filled, 250);
  EXPECT_EQ(Fills(0.5, 5, 400), half) << "the same seed gives the same fills";
  EXPECT_NE(Fills(0.5, 6, 400), half);
}

// ---- showing

struct ShowCase {
  const char* name;
  AdFormat format;
  AdAutoPlay autoPlay;
  std::function<void(SimulatedAdNetwork&)> at1s;  // what the viewer does one second in
  std::function<void(SimulatedAdNetwork&)> at6s;  // and six seconds in (the ad lasts 5 s)
  Strings heard;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowingTest : public NetworkTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowingTest, PlaysItsCountdownAndRewardsOnlyAVideoWatchedToTheEnd) {
  const ShowCase& c = GetParam();
  Start();
  if (c.format == AdFormat::Rewarded)
    net->LoadRewardedAd(kUnit);
  else
    net->LoadInterstitial(kUnit);
  Seconds(1);
  // Drops the "loaded" line, so the expected lists begin with "displayed".
  heard.clear();
  net->SetAutoPlay(c.autoPlay);
  if (c.format == AdFormat::Rewarded)
    net->ShowRewardedAd(kUnit);
  else
    net->ShowInterstitial(kUnit);
  ASSERT_TRUE(net->showing());
  EXPECT_FALSE(net->showing()->canClose);
  Seconds(1);
  if (c.at1s) c.at1s(*net);
  // Brings the ad to six seconds, one past its length, so a countdown still running has ended and
  // its reward has been given before at6s acts.
  Seconds(5);
  if (c.at6s) c.at6s(*net);
  Seconds(1);
  EXPECT_EQ(heard, c.heard);
  EXPECT_FALSE(net->showing());
  // Both formats are asked, so one line serves the rewarded and the interstitial cases.
  EXPECT_FALSE(net->IsRewardedAdReady(kUnit) || net->IsInterstitialReady(kUnit)) << "a shown ad is used up";
}

const auto kClose = [](SimulatedAdNetwork& n) { EXPECT_TRUE(n.Close()); };
// Works one second in, where Close would still be refused, and so plays a viewer who leaves before
// the reward.
const auto kCloseNow = [](SimulatedAdNetwork& n) { EXPECT_TRUE(n.CloseNow()); };
const auto kWatch = [](SimulatedAdNetwork& n) { EXPECT_TRUE(n.WatchToEnd()); };
// The ad stays up after the click, and the refused Close changes nothing, so the case can still
// end it at six seconds.
const auto kClick = [](SimulatedAdNetwork& n) {
  EXPECT_TRUE(n.Click());
  EXPECT_FALSE(n.Close()) << "no close button before the countdown ends";
};

// The reward is the difference to watch. It comes before "hidden" when a rewarded video runs to
// its end, by autoplay or after a click too. It is missing when the video is closed early, and an
// interstitial gives none even when watched.
INSTANTIATE_TEST_SUITE_P(Endings, ShowingTest,
                         ::testing::Values(ShowCase{"RewardedClosedEarly",
                                                    AdFormat::Rewarded,
                                                    AdAutoPlay::Off,
                                                    kCloseNow,
                                                    {},
                                                    {"r.displayed", "r.hidden"}},
                                           ShowCase{"RewardedWatched",
                                                    AdFormat::Rewarded,
                                                    AdAutoPlay::Off,
                                                    kWatch,
                                                    {},
                                                    {"r.displayed", "r.reward", "r.hidden"}},
                                           ShowCase{"RewardedClickedThenClosedByItsButton",
                                                    AdFormat::Rewarded,
                                                    AdAutoPlay::Off,
                                                    kClick,
                                                    kClose,
                                                    {"r.displayed", "r.clicked", "r.reward", "r.hidden"}},
                                           ShowCase{"RewardedAutoWatched",
                                                    AdFormat::Rewarded,
                                                    AdAutoPlay::WatchToEnd,
                                                    {},
                                                    {},
                                                    {"r.displayed", "r.reward", "r.hidden"}},
                                           ShowCase{"RewardedAutoClosed",
                                                    AdFormat::Rewarded,
                                                    AdAutoPlay::CloseAtOnce,
                                                    {},
                                                    {},
                                                    {"r.displayed", "r.hidden"}},
                                           ShowCase{"InterstitialClickedThenWatched",
                                                    AdFormat::Interstitial,
                                                    AdAutoPlay::Off,
                                                    kClick,
                                                    kWatch,
                                                    {"i.displayed", "i.clicked", "i.hidden"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, TheScreenCountsDownInRealTimeAndOffersCloseAtTheEnd) {
  Start();
  LoadRewarded();
  world.SetTimeScale(0);  // a paused game does not hold the ad
  net->ShowRewardedAd(kUnit);
  Seconds(2);
  ASSERT_TRUE(net->showing());
  EXPECT_EQ(net->showing()->format, AdFormat::Rewarded);
  // Two of the five seconds have passed. The tolerance of two frames, about 0.033 s, allows for
  // the frame in which the countdown begins.
  EXPECT_NEAR(net->showing()->secondsLeft, 3.0, 2 * kFrame);
  EXPECT_FALSE(net->showing()->canClose);
  Seconds(3.1);
  // At 5.1 s the countdown has passed its end and is held at zero, so an exact comparison works
  // and no negative time is shown.
  EXPECT_EQ(net->showing()->secondsLeft, 0.0);
  EXPECT_TRUE(net->showing()->canClose);
  EXPECT_EQ(heard, (Strings{"r.displayed", "r.reward"})) << "the reward comes at the end, the ad stays up";
}

TEST_F(NetworkTest, ShowingWithNothingLoadedOrOverAnotherAdFailsToDisplay) {
  Start();
  LoadRewarded();
  // The rewarded ad loaded for the same unit id does not help here, as the formats are looked up
  // separately.
  net->ShowInterstitial(kUnit);  // nothing loaded for the interstitial
  net->ShowRewardedAd(kUnit);
  // Two reasons to fail apply at once, and the error reported is that an ad is already showing.
  net->ShowRewardedAd(kUnit);  // used up, and the screen is taken
  Frames(1);
  EXPECT_EQ(heard, (Strings{"i.displayFailed", "r.displayed", "r.displayFailed(showing)"}));
}

TEST_F(NetworkTest, AMalformedUnitNeverLoadsAndIsLoggedOncePerFormatWithoutItsValue) {
  Start();
  LogCapture log;
  // Three loads give three failures but one log line: callers are answered each time, while the
  // log is not filled by a retry loop.
  for (int i = 0; i < 3; ++i) {
    net->LoadRewardedAd("Zq9-bad");
    Seconds(1);
  }
  EXPECT_EQ(heard, (Strings{"r.loadFailed(-5603)", "r.loadFailed(-5603)", "r.loadFailed(-5603)"}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("rewarded ad unit id is malformed"), std::string::npos);
  // Even a piece of the id must be absent from the line, which names the format instead.
  EXPECT_EQ(log.lines()[0].find("Zq9"), std::string::npos);
}

TEST(NetworkLifetime, ANetworkGoneBeforeItsWorldLeavesTheFrameSafe) {
  World world;
  {
    SimulatedAdNetwork net(world, {});
    net.SetSdkKey(kKey);
    net.InitializeSdk();
  }
  // The start asked for above would come due at frame 15, when the network is already gone.
  // Running 30 frames passes that moment, and the test consists of getting through it without
  // touching the destroyed object.
  for (int i = 0; i < 30; ++i) world.Frame(kFrame);
  SUCCEED();
}

}  // namespace
}  // namespace crumble
