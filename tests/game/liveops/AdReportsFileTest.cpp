/*
 * Checks the reports as the JSON text that leaves the game, where other ad tests compare shortened
 * strings. The first test plays a rewarded video and two interstitial requests with the sink
 * writing to a temporary file, then compares the file line by line once the world is gone. The
 * second keeps the sink in memory and looks at the connection value alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "game/liveops/AdsTestWorld.h"

namespace crumble {
namespace {

using Strings = std::vector<std::string>;

// A fresh directory under the system's temporary directory, removed afterwards.
struct TempDir {
  // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "crumble-ads-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// A file that cannot be opened gives an empty list, which then shows up as a failed comparison.
Strings ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  Strings out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Builds the text by hand instead of through a JSON library, so the order of the keys is part of
// the comparison. Nothing is escaped: the arguments must be free of quotes and backslashes.
std::string Stat(const std::string& event, const std::string& type, const std::string& placement,
                 const std::string& result, int connection) {
  return R"({"service":"statistics","event":")" + event + R"(","params":{"ad_type":")" + type +
         R"(","placement":")" + placement + R"(","result":")" + result + R"(","connection":)" +
         std::to_string(connection) + "}}";
}

TEST(AdReportsFile, EveryReportReachesAnalyticsJsonlWithItsParametersInOrder) {
  TempDir dir;
  const auto file = dir.path / "analytics.jsonl";
  {
    // The inner block destroys the world and its sink before the file is read, while the directory
    // outlives both.
    testing::AdsWorldOptions options;
    options.analyticsFile = file;
    testing::AdsWorld w(options);
    w.UntilReady();
    w.advertisement->ShowRewardedAdToTrippleLooseReward();
    w.Seconds(1);
    w.network->Click();
    w.network->WatchToEnd();
    w.Seconds(6);
    // The earned reward holds back the next interstitial; without this event the following request
    // would leave no reports.
    w.bus->TriggerEvent(EventKind::COUNTDOWN_STARTED);
    w.interstitials->ShowInterstitial("loose");
    w.network->WatchToEnd();
    // That is 312 frames: the ad closes after 300 and its successor needs about 30 more, so the
    // second request falls some 18 frames too early.
    w.Seconds(5.2);                              // closed at 5 s; its successor loads in 0.5 s
    w.interstitials->ShowInterstitial("loose");  // so none is ready yet
  }
  Strings lines = ReadLines(file);
  // Activation lines come from the social SDK's start and not from an ad, so they are dropped
  // before the exact comparison.
  std::erase_if(lines, [](const std::string& l) { return l.find("\"activate\"") != std::string::npos; });
  // The click yields one "clicked" line at once and another in place of "watched" at the end.
  // "ad_shown_interstitial" goes out for both interstitial requests, even the one answered
  // "not_available".
  EXPECT_EQ(lines, (Strings{
                       Stat("video_ads_started", "rewarded", "x3_reward_on_loose", "start", 1),
                       Stat("video_ads_watch", "rewarded", "x3_reward_on_loose", "clicked", 1),
                       R"({"service":"engine","event":"videoTotal"})",
                       R"({"service":"social","event":"videoTotal"})",
                       Stat("video_ads_watch", "rewarded", "x3_reward_on_loose", "clicked", 1),
                       Stat("video_ads_available", "interstitial", "loose", "success", 1),
                       R"({"service":"engine","event":"ad_shown_interstitial"})",
                       R"({"service":"social","event":"ad_shown_interstitial"})",
                       Stat("video_ads_started", "interstitial", "loose", "start", 1),
                       Stat("video_ads_watch", "interstitial", "loose", "watched", 1),
                       Stat("video_ads_available", "interstitial", "loose", "not_available", 1),
                       R"({"service":"engine","event":"ad_shown_interstitial"})",
                       R"({"service":"social","event":"ad_shown_interstitial"})",
                   }));
}

TEST(AdReportsFile, WithNoNetworkTheReportsStillGoOutWithConnectionZero) {
  testing::AdsWorld w;
  // Puts an unreachable network in place of the reachable one that AdsWorld registered, before any
  // frame has run.
  w.world.AddService<NetworkReachability>(std::make_unique<LocalReachability>(false));
  w.UntilReady();
  w.ClearReports();
  w.interstitials->ShowInterstitial("loose");
  ASSERT_FALSE(w.sink.lines().empty());
  // The request writes a statistics line followed by the engine and social lines, so the one with
  // parameters is third from the end.
  const auto j = nlohmann::json::parse(w.sink.lines()[w.sink.lines().size() - 3]);
  EXPECT_EQ(j["params"]["connection"], 0);
}

}  // namespace
}  // namespace crumble
