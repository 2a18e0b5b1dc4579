#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/World.h"
#include "platform/services/LocalAnalyticsServices.h"

namespace crumble {
namespace {

TEST(LocalAnalyticsServices, WriteOneLinePerCallInCallOrderWithParametersInTheOrderAdded) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("crumble-analytics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "analytics.jsonl";
  std::filesystem::remove(file);
  World world;
  {
    JsonlSink sink(file);
    LocalEngineAnalytics engine(sink);
    LocalAppStatistics stats(sink);
    LocalSocialSdk social(sink, world);
    engine.CustomEvent("win");
    social.LogAppEvent("roundsPlayed", 3.0f);
    social.LogAppEvent("win", std::nullopt);
    stats.ReportEvent("level_finish", {{"level_number", 1}, {"level_name", std::string("level")}, {"a", 0}});
    stats.SendEventsBuffer();
    social.ActivateApp();
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          R"({"service":"engine","event":"win"})",
          R"({"service":"social","event":"roundsPlayed","value":3})",
          R"({"service":"social","event":"win"})",
          R"({"service":"statistics","event":"level_finish","params":{"level_number":1,"level_name":"level","a":0}})",
          R"({"service":"statistics","upload":true})",
          R"({"service":"social","activate":true})",
      }));
  std::filesystem::remove_all(dir);
}

TEST(LocalAnalyticsServices, SocialInitialisationCompletesOnTheFrameAfterItWasAsked) {
  World world;
  JsonlSink sink({});
  LocalSocialSdk social(sink, world);
  int completions = 0;
  social.Init([&] { ++completions; });
  EXPECT_FALSE(social.IsInitialized());
  world.Frame(1.0 / 60);
  EXPECT_TRUE(social.IsInitialized());
  EXPECT_EQ(completions, 1);
  world.Frame(1.0 / 60);
  EXPECT_EQ(completions, 1);
}

TEST(LocalAnalyticsServices, ReachabilityCanBeForcedEitherWay) {
  EXPECT_EQ(LocalReachability(true).Current(), Reachability::ViaLocalAreaNetwork);
  EXPECT_EQ(LocalReachability(false).Current(), Reachability::NotReachable);
}

}  // namespace
}  // namespace crumble
