// A world with everything the ad components talk to: the event bus, the three reporters with the
// local reporting services writing to one sink, the simulated ad network, and the three ad
// components on one kept object. Reports are read back from the sink as short "service:event:result"
// strings, or as the JSON lines themselves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/core/EventManager.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "game/liveops/SocialAnalytics.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/engine/World.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::testing {

inline constexpr double kFrame = 1.0 / 60.0;

// A well-formed account of made-up values.
inline AdAccount TestAccount() {
  return AdAccount{std::string(43, 'k') + std::string(43, '_'), "00000000000000aa", "00000000000000bb"};
}

// Hears the four reward events and records their names, in order.
class RewardProbe : public Component {
 public:
  void OnEnable() override {
    EventManager::Subscribe(EventKind::REWARD_TRIPLED, *this, &RewardProbe::Tripled);
    EventManager::Subscribe(EventKind::GET_RANDOM_SKIN, *this, &RewardProbe::RandomSkin);
    EventManager::Subscribe(EventKind::GET_FREE_MONEY, *this, &RewardProbe::FreeMoney);
    EventManager::Subscribe(EventKind::REWARD_TRIPLED_ON_LOOSE, *this, &RewardProbe::TripledOnLoose);
    EventManager::Subscribe(EventKind::AD_AVAILABILITY_CHANGED, *this, &RewardProbe::Availability);
  }
  void Tripled() { heard.push_back("REWARD_TRIPLED"); }
  void RandomSkin() { heard.push_back("GET_RANDOM_SKIN"); }
  void FreeMoney() { heard.push_back("GET_FREE_MONEY"); }
  void TripledOnLoose() { heard.push_back("REWARD_TRIPLED_ON_LOOSE"); }
  void Availability() { ++availabilityChanges; }
  std::vector<std::string> heard;
  int availabilityChanges = 0;
};

// Forwards to the local statistics service and notes how many requests the ad network had been
// asked when each report came, so a test can tell a report from a load that followed it.
class SpyStatistics final : public AppStatistics {
 public:
  explicit SpyStatistics(JsonlSink& sink) : local_(sink) {}
  void ReportEvent(const std::string& eventName, const EventParams& params) override {
    requestsAtReport.push_back(network ? network->requests().size() : 0);
    local_.ReportEvent(eventName, params);
  }
  void SendEventsBuffer() override { local_.SendEventsBuffer(); }
  const SimulatedAdNetwork* network = nullptr;
  std::vector<std::size_t> requestsAtReport;

 private:
  LocalAppStatistics local_;
};

struct AdsWorldOptions {
  SimulatedAdNetworkConfig network{};
  AdAccount account = TestAccount();
  std::filesystem::path analyticsFile{};  // empty: the reports stay in memory
  std::uint64_t seed = 7;
};

class AdsWorld {
 public:
  explicit AdsWorld(AdsWorldOptions options = {}) : sink(options.analyticsFile), world(options.seed) {
    world.AddService<EngineAnalytics>(std::make_unique<LocalEngineAnalytics>(sink));
    auto spy = std::make_unique<SpyStatistics>(sink);
    statistics = spy.get();
    world.AddService<AppStatistics>(std::move(spy));
    world.AddService<SocialSdk>(std::make_unique<LocalSocialSdk>(sink, world));
    world.AddService<NetworkReachability>(std::make_unique<LocalReachability>(true));
    auto owned = std::make_unique<SimulatedAdNetwork>(world, options.network);
    network = owned.get();
    statistics->network = network;
    world.AddService<AdMediationSdk>(std::move(owned));

    bus = &world.CreateObject("EventManager").AddComponent<EventManager>();
    GameObject& analytics = world.CreateObject("Analytics");
    analytics.AddComponent<AnalyticsManager>();
    analytics.AddComponent<StatsAnalytics>();
    analytics.AddComponent<SocialAnalytics>();
    GameObject& ads = world.CreateObject("Ads");
    adapter = &ads.AddComponent<AdNetworkManager>(options.account);
    advertisement = &ads.AddComponent<AdvertisementManager>();
    interstitials = &ads.AddComponent<InterstitialsManager>();
    probe = &world.CreateObject("Probe").AddComponent<RewardProbe>();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
  // Runs until both units are loaded (at most ten seconds).
  void UntilReady() {
    for (int i = 0; i < 600 && !(adapter->IsInterstitialReady() && adapter->IsRewardedVideoReady()); ++i)
      world.Frame(kFrame);
    ASSERT_TRUE(adapter->IsInterstitialReady() && adapter->IsRewardedVideoReady()) << "the ads never loaded";
  }

  // "statistics:video_ads_watch:rewarded:x3_reward:clicked", "engine:videoTotal", "social:videoTotal".
  [[nodiscard]] std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    const auto& lines = sink.lines();
    for (std::size_t i = reportsFrom_; i < lines.size(); ++i) {
      const auto j = nlohmann::json::parse(lines[i]);
      const std::string service = j["service"];
      if (!j.contains("event")) continue;
      std::string r = service + ":" + j["event"].get<std::string>();
      if (j.contains("params") && j["params"].contains("ad_type")) {
        const auto& p = j["params"];
        r += ":" + p["ad_type"].get<std::string>() + ":" + p["placement"].get<std::string>() + ":" +
             p["result"].get<std::string>();
      }
      out.push_back(r);
    }
    return out;
  }
  // Reports() reads only what comes after this call.
  void ClearReports() { reportsFrom_ = sink.lines().size(); }

  [[nodiscard]] int CountRequests(SimulatedAdNetwork::RequestKind kind, AdFormat format) const {
    int n = 0;
    for (const auto& r : network->requests()) n += r.kind == kind && r.format == format;
    return n;
  }

  JsonlSink sink;
  World world;
  World::Scope current_{world};  // the tests call the game between frames too
  SimulatedAdNetwork* network = nullptr;
  SpyStatistics* statistics = nullptr;
  EventManager* bus = nullptr;
  AdNetworkManager* adapter = nullptr;
  AdvertisementManager* advertisement = nullptr;
  InterstitialsManager* interstitials = nullptr;
  RewardProbe* probe = nullptr;

 private:
  std::size_t reportsFrom_ = 0;
};

}  // namespace crumble::testing
