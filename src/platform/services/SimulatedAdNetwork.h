// SimulatedAdNetwork: the local ad-mediation SDK. It works with no network and no account, and
// behaves like a real one in the ways the game relies on, so every ad path can be played and tested.
//
// - Starting: InitializeSdk with a well-formed key completes initSeconds later. A missing or
//   malformed key logs one line saying why (never the key) and the SDK never starts: no ads.
// - Loading: each load is answered latencySeconds later, filled with probability `fill`, drawn from
//   the World's seeded generator (one draw per load), so a seed repeats a run. A malformed unit id
//   logs one line per ad format (never the id) and its loads always fail.
// - Showing: a shown ad covers the screen for lengthSeconds, counted down in real time. The viewer
//   may click it at any moment; the close button appears when the countdown ends. A rewarded video
//   grants its reward when its countdown ends, and only then. Headless drivers and tests watch it
//   to the end, close it early or click it, or set an automatic play mode.
// Notifications are queued and delivered at the World's Services stage (start of frame step 4) of a
// later frame, in the order of the moments they are due, never inside the call that caused them.
//
// Units: seconds of real time (simulated headless, so runs repeat exactly).
// It does not draw anything: the desktop front end reads showing() and calls Click() and Close().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AdMediation.h"

namespace crumble {

class World;

struct SimulatedAdNetworkConfig {
  double fill = 1.0;            // chance that a load fills, 0 to 1
  double latencySeconds = 0.5;  // from a load to its answer
  double lengthSeconds = 5.0;   // an ad's countdown, until it may be closed (and a video rewards)
  double initSeconds = 0.25;    // from InitializeSdk to the initialised notification
};

// How a shown ad ends when no one drives it by hand.
enum class AdAutoPlay : std::uint8_t {
  Off = 0,          // it stays until Close, CloseNow or WatchToEnd
  WatchToEnd = 1,   // it plays out and closes itself at the end
  CloseAtOnce = 2,  // it closes on the frame after it was shown, before any reward
};

class SimulatedAdNetwork final : public AdMediationSdk {
 public:
  // Hooks itself into `world`'s Services stage; `world` must outlive it.
  SimulatedAdNetwork(World& world, SimulatedAdNetworkConfig config);
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  // ---- AdMediationSdk
  void SetSdkKey(const std::string& key) override { key_ = key; }
  void InitializeSdk() override;
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
  void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
  [[nodiscard]] bool IsInterstitialReady(const std::string& adUnitId) const override {
    return IsReady(AdFormat::Interstitial, adUnitId);
  }
  [[nodiscard]] bool IsRewardedAdReady(const std::string& adUnitId) const override {
    return IsReady(AdFormat::Rewarded, adUnitId);
  }
  void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }

  // ---- the ad on screen
  struct ShowingAd {
    AdFormat format;
    double secondsLeft;  // of the countdown; 0 once it has ended
    bool canClose;       // the close button is there (the countdown has ended)
    bool clicked;        // the viewer clicked it at least once
  };
  // The ad covering the screen, if any.
  [[nodiscard]] std::optional<ShowingAd> showing() const;
  // The click area: a clicked notification; the ad stays on screen. False when no ad is showing.
  bool Click();
  // The close button: closes the ad once it may be closed. False (and nothing happens) before.
  bool Close();

  // ---- headless drivers and tests
  // The showing ad plays to its end, then closes by itself (at once if its countdown has ended).
  bool WatchToEnd();
  // Closes the showing ad now, whatever its countdown; a video closed early grants no reward.
  bool CloseNow();
  void SetAutoPlay(AdAutoPlay mode) noexcept { autoPlay_ = mode; }
  [[nodiscard]] AdAutoPlay autoPlay() const noexcept { return autoPlay_; }
  [[nodiscard]] const SimulatedAdNetworkConfig& config() const noexcept { return config_; }

  // What the network was asked, in call order (no account values are kept here).
  enum class RequestKind : std::uint8_t { Initialize, Load, Show };
  struct Request {
    RequestKind kind;
    AdFormat format;  // Interstitial for Initialize
    double realtime;  // when it was asked
  };
  [[nodiscard]] const std::vector<Request>& requests() const noexcept { return requests_; }
  // For a program that never reads the record back: keeps none from now on, and lets go of what it
  // kept, so that memory stays flat however many ads a long session asks for.
  void StopRecordingRequests() noexcept {
    recording_ = false;
    requests_ = {};
  }
  // Notifications queued and not yet delivered.
  [[nodiscard]] std::size_t pendingNotifications() const noexcept { return queue_.size(); }

 private:
  struct Pending {
    double due;
    std::int64_t frameQueued;
    std::uint64_t order;
    std::function<void()> deliver;
  };
  struct Screen {
    AdFormat format;
    std::string unit;
    double shownAt;
    std::int64_t shownFrame;
    bool ended;       // the countdown has run out
    bool closeAtEnd;  // WatchToEnd, by hand or automatic
    bool closeAtOnce;
    bool clicked;
  };

  void Load(AdFormat format, const std::string& unit);
  [[nodiscard]] bool IsReady(AdFormat format, const std::string& unit) const;
  void Show(AdFormat format, const std::string& unit);
  void Hide();
  void Pump();
  void Queue(double delaySeconds, std::function<void()> deliver);
  [[nodiscard]] UnitNotifications& NotificationsOf(AdFormat format) noexcept;
  [[nodiscard]] double Now() const noexcept;

  World& world_;
  SimulatedAdNetworkConfig config_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // the stage callback outlives us
  std::string key_;
  bool initialized_ = false;
  bool initAsked_ = false;
  bool malformedUnitLogged_[2] = {false, false};
  std::map<std::pair<AdFormat, std::string>, bool> ready_;
  std::optional<Screen> screen_;
  AdAutoPlay autoPlay_ = AdAutoPlay::Off;
  std::vector<Pending> queue_;
  std::uint64_t nextOrder_ = 0;
  std::vector<Request> requests_;
  bool recording_ = true;
  void Record(RequestKind kind, AdFormat format) {
    if (recording_) requests_.push_back({kind, format, Now()});
  }
};

}  // namespace crumble
