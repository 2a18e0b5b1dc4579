// AdNetworkManager: the only component that talks to the ad-mediation SDK (AdMediation.h). It
// starts the SDK, keeps one interstitial and one rewarded video loaded, retries failed loads every
// 3 s of game time for ever, shows an ad when asked, and turns the SDK's notifications into calls on
// InterstitialsManager (interstitial unit) and AdvertisementManager (rewarded unit). It decides
// nothing about pacing or rewards.
//
// The account (SDK key and unit ids) is handed in by the content when the component is made; it is
// never logged. With no SDK service, or an SDK that never starts (a malformed key), nothing is ever
// ready and the game plays on without ads. A singleton kept across scene loads.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Signal.h"

namespace crumble {

class AdNetworkManager : public Component {
 public:
  static inline WorldInstance<AdNetworkManager> Instance;

  // ---- settings: assigned from the account at construction and again before the first frame
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;

  AdNetworkManager() = default;
  explicit AdNetworkManager(AdAccount account);

  void Awake() override;
  void OnEnable() override;  // the live instance subscribes to the SDK's initialised notification
  void Start() override;     // the unit ids, the SDK key, then the SDK's initialisation
  void OnDisable() override;

  // Shows the interstitial when one is ready; otherwise the not-available report and a load.
  void ShowInterstitial();
  [[nodiscard]] bool IsInterstitialReady() const;
  [[nodiscard]] bool IsRewardedVideoReady() const;
  // No readiness check: with nothing loaded the SDK reports a display failure and a load follows.
  void ShowRewardedVideo();

  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void LoadInterstitial();
  void LoadRewardedAd();

  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

  // Whether an ad of either unit covers the screen (from its displayed notification to its hidden one).
  [[nodiscard]] bool AdShowing() const noexcept { return showing_; }
  // Real seconds since the last ad left the screen; very large when none has yet.
  [[nodiscard]] double SecondsSinceAdClosed() const;

 private:
  void AdShown();
  void AdGone();
  [[nodiscard]] AdMediationSdk* Sdk() const;

  // ---- interstitial notifications
  void OnInterstitialLoadedEvent(const std::string& adUnitId);
  void OnInterstitialLoadFailedEvent(const std::string& adUnitId, AdError error);
  void OnInterstitialDisplayFailedEvent(const std::string& adUnitId, AdError error);
  void OnInterstitialHiddenEvent(const std::string& adUnitId);
  void OnInterstitialDisplayedEvent(const std::string& adUnitId);
  void OnInterstitialClickedEvent(const std::string& adUnitId);
  // ---- rewarded notifications
  void OnRewardedAdLoadedEvent(const std::string& adUnitId);
  void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, AdError error);
  void OnRewardedAdDisplayFailedEvent(const std::string& adUnitId, AdError error);
  void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
  void OnRewardedAdClickedEvent(const std::string& adUnitId);
  void OnRewardedAdHiddenEvent(const std::string& adUnitId);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward);

  AdAccount account_;
  bool showing_ = false;
  double closedAt_ = -1e9;  // real time of the last ad's end
  Subscription initialized_;
  std::vector<Subscription> interstitialSubscriptions_;
  std::vector<Subscription> rewardedSubscriptions_;
};

}  // namespace crumble
