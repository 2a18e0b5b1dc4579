/*
 * Checks the three reporters and the lines they leave in the analytics sink. Most tests load the
 * game through the fixture, run two frames so that the social SDK is active, and compare the lines
 * added after a remembered count. That start matters, because social events sent by name before it
 * are lost. The connection test builds its own world, since reachability is chosen when the game
 * is set up.
 */
#include <gtest/gtest.h>

#include "content/GameScene.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/SocialAnalytics.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/engine/Log.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "support/GameFixture.h"

namespace crumble {
namespace {

using Json = nlohmann::ordered_json;

struct AnalyticsTest : testing::GameFixture {
  // The argument is a line count taken earlier in the same test, so it cannot exceed the present
  // count; the range would be invalid if it did.
  std::vector<Json> LinesAfter(std::size_t before) const {
    auto lines = AnalyticsLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
  }
};

// Loading the scene runs no Start. The first frame asks for initialisation and the second brings
// the activation, so each step is checked on its own frame. The extra frame after the splash
// carries the timer past its end.
TEST_F(AnalyticsTest, TheFirstSceneActivatesTheSocialSdkOnTheFrameAfterItIsAsked) {
  world.LoadSceneNow(content::kFirstScene);
  EXPECT_TRUE(AnalyticsLines().empty());
  Frames(1);  // Start asks the SDK to initialise
  EXPECT_TRUE(AnalyticsLines().empty());
  Frames(1);
  EXPECT_EQ(AnalyticsLines(), std::vector<Json>{Json::parse(R"({"service":"social","activate":true})")});
  EXPECT_EQ(world.activeSceneIndex(), content::kFirstScene) << "the splash shows first";
  Frames(static_cast<int>(content::kSplashSeconds * 60.0f) + 1);
  EXPECT_EQ(world.activeSceneIndex(), content::kGameScene) << "the game scene after the splash";
  Frames(30);
  EXPECT_EQ(AnalyticsLines().size(), 1u)
      << "the reporters of the game scene are copies that remove themselves";
}

// "early" is missing from the result, while "earlyValue" stands even before the activation line:
// the wait for the SDK applies to events without a value only.
TEST_F(AnalyticsTest, EventsByNameAreDroppedUntilTheSdkHasStartedAndValuedOnesAreNot) {
  Load();
  SocialAnalytics::Instance->SendEvent("early");
  SocialAnalytics::Instance->SendEvent("earlyValue", 2);
  Frames(2);
  SocialAnalytics::Instance->SendEvent("late");
  EXPECT_EQ(AnalyticsLines(),
            (std::vector<Json>{Json::parse(R"({"service":"social","event":"earlyValue","value":2})"),
                               Json::parse(R"({"service":"social","activate":true})"),
                               Json::parse(R"({"service":"social","event":"late"})")}));
}

TEST_F(AnalyticsTest, EachReturnFromTheBackgroundActivatesAgain) {
  Load();
  Frames(2);
  const std::size_t before = AnalyticsLines().size();
  world.SetApplicationPaused(true);
  EXPECT_EQ(AnalyticsLines().size(), before) << "going to the background sends nothing";
  // The activation is written during this call; no frame is needed before the lines are compared.
  world.SetApplicationPaused(false);
  EXPECT_EQ(LinesAfter(before), std::vector<Json>{Json::parse(R"({"service":"social","activate":true})")});
}

// The engine line comes before its social mirror. Passing false leaves out the mirror and still
// sends the engine event.
TEST_F(AnalyticsTest, SendEventMirrorsToSocialUnlessToldNotTo) {
  Load();
  Frames(2);
  const std::size_t before = AnalyticsLines().size();
  AnalyticsManager::Instance->SendEvent("videoTotal");
  AnalyticsManager::Instance->SendEvent("roundsPlayed", false);
  EXPECT_EQ(LinesAfter(before),
            (std::vector<Json>{Json::parse(R"({"service":"engine","event":"videoTotal"})"),
                               Json::parse(R"({"service":"social","event":"videoTotal"})"),
                               Json::parse(R"({"service":"engine","event":"roundsPlayed"})")}));
}

// An engine service that notes whether the debug line was already written when the event arrived.
class WitnessEngine final : public EngineAnalytics {
 public:
  // Keeps a reference to the capture, which must therefore be declared first and outlive this
  // service.
  explicit WitnessEngine(const LogCapture& log) : log_(log) {}
  void CustomEvent(const std::string& eventName) override {
    // Looks at the log at the moment of delivery, which a check after SendEvent returns could not
    // do. Events are not passed on, so none reach the sink.
    seenWithLine.push_back(log_.Contains("Analytics:: " + eventName));
  }
  std::vector<bool> seenWithLine;

 private:
  const LogCapture& log_;
};

// The capture begins after Load, so lines logged while loading cannot disturb the exact comparison
// at the end. Both events pass false to keep the social reporter out of it.
TEST_F(AnalyticsTest, TheDebugLineIsWrittenBeforeTheEventAndOnlyWhenAsked) {
  Load();
  LogCapture log;
  WitnessEngine witness(log);
  world.SetService<EngineAnalytics>(&witness);
  AnalyticsManager::Instance->SendEvent("quiet", false);
  EXPECT_FALSE(log.Contains("Analytics::"));
  AnalyticsManager::Instance->debugEvents = true;
  AnalyticsManager::Instance->SendEvent("loud", false);
  // One entry per event: "quiet" arrived without a line, and "loud" found its line already
  // written.
  EXPECT_EQ(witness.seenWithLine, (std::vector<bool>{false, true}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Analytics:: loud"});
}

struct ReachCase {
  const char* name;
  bool reachable;
  // The value expected in the "connection" parameter: 1 when the network is reachable, otherwise
  // 0.
  int connection;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

class AdEventTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(AdEventTest, CarriesTheFourParametersInOrderWithTheConnection) {
  const ReachCase& c = GetParam();
  World world;
  content::SetupOptions options;
  options.dataDir = std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data";
  options.reachable = c.reachable;
  ASSERT_EQ(content::SetUpGame(world, options).exitCode, 0);
  world.LoadSceneNow(content::kGameScene);
  // No frame has run since the scene was loaded, so the social SDK has not written its activation
  // and this event is the only line.
  world.Instance<StatsAnalytics>()->SendAdEvent("video_ads_started", "rewarded", "x3_reward", "start");
  const auto& lines = world.Service<JsonlSink>()->lines();
  ASSERT_EQ(lines.size(), 1u) << "kept in memory without a save directory";
  EXPECT_EQ(
      Json::parse(lines[0]),
      Json::parse(R"({"service":"statistics","event":"video_ads_started","params":{"ad_type":"rewarded",)"
                  R"("placement":"x3_reward","result":"start","connection":)" +
                  std::to_string(c.connection) + "}}"));
  // Json is the ordered variant, which keeps keys as they were written. The default type sorts
  // them and would put "ad_type" first whatever the order in the text.
  EXPECT_EQ(Json::parse(lines[0])["params"].begin().key(), "ad_type");
}

INSTANTIATE_TEST_SUITE_P(Reachability, AdEventTest,
                         ::testing::Values(ReachCase{"Online", true, 1}, ReachCase{"Offline", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble
