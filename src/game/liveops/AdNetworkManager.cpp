/*
 * Drives a load, show and reload cycle for two ad units through the SDK's notifications. Start
 * sets the key and initialises the SDK; its initialised notification then subscribes the handlers
 * of both units and asks for the first ads. From there the cycle feeds itself: a failed load
 * schedules another, and an ad that was closed or could not be displayed is replaced by a new
 * load. Both units share showing_ and closedAt_, so AdShowing and SecondsSinceAdClosed answer for
 * whichever ad came last.
 */
#include "game/liveops/AdNetworkManager.h"

#include <utility>

#include "game/core/EventManager.h"
#include "game/liveops/AdvertisementManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {
constexpr float kRetrySeconds = 3.0f;  // no limit on retries and no growing delay
}  // namespace

// The unit ids are copied before the account is moved from, because members are initialised in
// declaration order and account_ is declared after them. Moving account_ ahead of the ids in the
// class would leave them reading a moved-from account.
AdNetworkManager::AdNetworkManager(AdAccount account)
    : interstitialAdUnitId(account.interstitialUnitId),
      rewardedAdUnitId(account.rewardedUnitId),
      account_(std::move(account)) {}

std::span<const NamedMethod> AdNetworkManager::CallableMethods() const {
  // Invoke refers to the retries by name, so these strings must match the ones passed in the two
  // load-failed handlers.
  static constexpr NamedMethod kMethods[] = {
      Callable<&AdNetworkManager::LoadInterstitial>("LoadInterstitial"),
      Callable<&AdNetworkManager::LoadRewardedAd>("LoadRewardedAd")};
  return kMethods;
}

AdMediationSdk* AdNetworkManager::Sdk() const {
  return world().Service<AdMediationSdk>();
}

// ============================================================================ [start-up]

void AdNetworkManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void AdNetworkManager::OnEnable() {
  AdMediationSdk* sdk = Sdk();
  // Awake must have claimed Instance by now: a component that is not the live one stays
  // unsubscribed, so it never sets up a second set of ad handlers.
  if (Instance.get() != this || !sdk) return;
  initialized_ = sdk->onSdkInitialized.Subscribe([this](const SdkConfiguration&) {
    InitializeInterstitialAds();
    InitializeRewardedAds();
  });
}

void AdNetworkManager::OnDisable() {
  // Ends the start-up subscription only; those of the two ad units stay in their vectors.
  initialized_.Reset();
}

void AdNetworkManager::Start() {
  // Replaces anything written to the public id fields since construction: account_ is the source
  // of both.
  interstitialAdUnitId = account_.interstitialUnitId;
  rewardedAdUnitId = account_.rewardedUnitId;
  if (AdMediationSdk* sdk = Sdk()) {
    // The key has to be in place before initialisation begins. The handler for its completion was
    // already subscribed in OnEnable, so the notification is not missed however soon it comes.
    sdk->SetSdkKey(account_.sdkKey);
    sdk->InitializeSdk();
  }
}

void AdNetworkManager::InitializeInterstitialAds() {
  AdMediationSdk* sdk = Sdk();
  if (!sdk) return;
  auto& n = sdk->interstitial;
  // The old subscriptions go first, so a repeated initialised notification does not leave each
  // handler running twice.
  interstitialSubscriptions_.clear();
  auto& subs = interstitialSubscriptions_;
  subs.push_back(n.loaded.Subscribe([this](const std::string& u) { OnInterstitialLoadedEvent(u); }));
  subs.push_back(n.loadFailed.Subscribe(
      [this](const std::string& u, AdError e) { OnInterstitialLoadFailedEvent(u, e); }));
  subs.push_back(n.displayFailed.Subscribe(
      [this](const std::string& u, AdError e) { OnInterstitialDisplayFailedEvent(u, e); }));
  subs.push_back(n.hidden.Subscribe([this](const std::string& u) { OnInterstitialHiddenEvent(u); }));
  subs.push_back(n.displayed.Subscribe([this](const std::string& u) { OnInterstitialDisplayedEvent(u); }));
  subs.push_back(n.clicked.Subscribe([this](const std::string& u) { OnInterstitialClickedEvent(u); }));
  // The first load comes after the subscriptions: a failure that reached no handler would schedule
  // no retry, and the cycle would stop there.
  LoadInterstitial();
}

void AdNetworkManager::InitializeRewardedAds() {
  AdMediationSdk* sdk = Sdk();
  if (!sdk) return;
  auto& n = sdk->rewarded;
  rewardedSubscriptions_.clear();
  auto& subs = rewardedSubscriptions_;
  subs.push_back(n.loaded.Subscribe([this](const std::string& u) { OnRewardedAdLoadedEvent(u); }));
  subs.push_back(
      n.loadFailed.Subscribe([this](const std::string& u, AdError e) { OnRewardedAdLoadFailedEvent(u, e); }));
  subs.push_back(n.displayFailed.Subscribe(
      [this](const std::string& u, AdError e) { OnRewardedAdDisplayFailedEvent(u, e); }));
  subs.push_back(n.displayed.Subscribe([this](const std::string& u) { OnRewardedAdDisplayedEvent(u); }));
  subs.push_back(n.clicked.Subscribe([this](const std::string& u) { OnRewardedAdClickedEvent(u); }));
  subs.push_back(n.hidden.Subscribe([this](const std::string& u) { OnRewardedAdHiddenEvent(u); }));
  // The reward has a notification of its own, apart from hidden: closing the video does not by
  // itself lead to RewardedVideoAdEnded.
  subs.push_back(n.receivedReward.Subscribe(
      [this](const std::string& u, const AdReward& r) { OnRewardedAdReceivedRewardEvent(u, r); }));
  LoadRewardedAd();
}

// ============================================================================ [loading and showing]

void AdNetworkManager::LoadInterstitial() {
  if (AdMediationSdk* sdk = Sdk()) sdk->LoadInterstitial(interstitialAdUnitId);
}

void AdNetworkManager::LoadRewardedAd() {
  if (AdMediationSdk* sdk = Sdk()) sdk->LoadRewardedAd(rewardedAdUnitId);
}

bool AdNetworkManager::IsInterstitialReady() const {
  const AdMediationSdk* sdk = Sdk();
  return sdk && sdk->IsInterstitialReady(interstitialAdUnitId);
}

bool AdNetworkManager::IsRewardedVideoReady() const {
  const AdMediationSdk* sdk = Sdk();
  return sdk && sdk->IsRewardedAdReady(rewardedAdUnitId);
}

void AdNetworkManager::ShowInterstitial() {
  InterstitialsManager* interstitials = InterstitialsManager::Instance.get();
  // Readiness is false without an SDK, which is why this branch can use Sdk() unchecked. The
  // manager hears that an ad is available before the SDK is told to show it.
  if (IsInterstitialReady()) {
    if (interstitials) interstitials->OnInterstitialVideoAvailable();
    Sdk()->ShowInterstitial(interstitialAdUnitId);
  } else {
    if (interstitials) interstitials->OnInterstitialVideoNotAvailable();
    LoadInterstitial();
  }
}

void AdNetworkManager::ShowRewardedVideo() {
  if (AdMediationSdk* sdk = Sdk()) sdk->ShowRewardedAd(rewardedAdUnitId);
}

// ============================================================================ [interstitial notifications]

void AdNetworkManager::AdShown() {
  showing_ = true;
}

void AdNetworkManager::AdGone() {
  // Display failures come here too, usually with no ad on screen, and must not count as a close.
  // For example, after an ad closed at 100 s, a failed display at 130 s leaves closedAt_ at 100,
  // so at 150 s SecondsSinceAdClosed gives 50.
  if (showing_) closedAt_ = world().time().realtimeAsDouble();
  showing_ = false;
}

double AdNetworkManager::SecondsSinceAdClosed() const {
  return world().time().realtimeAsDouble() - closedAt_;
}

void AdNetworkManager::OnInterstitialLoadedEvent(const std::string&) {}

void AdNetworkManager::OnInterstitialLoadFailedEvent(const std::string&, AdError) {
  // Each failure schedules one load, and if that fails too it comes back here, so the loop lasts
  // until a load succeeds.
  Invoke("LoadInterstitial", kRetrySeconds);
}

void AdNetworkManager::OnInterstitialDisplayFailedEvent(const std::string&, AdError) {
  AdGone();
  LoadInterstitial();
}

void AdNetworkManager::OnInterstitialHiddenEvent(const std::string&) {
  // The state is updated before the manager is called, so code run from that call already sees
  // AdShowing false and the close time renewed. The load then replaces the ad just used.
  AdGone();
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->OnInterstitialVideoWatched();
  LoadInterstitial();
}

void AdNetworkManager::OnInterstitialDisplayedEvent(const std::string&) {
  AdShown();
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->OnInterstitialVideoStarted();
}

void AdNetworkManager::OnInterstitialClickedEvent(const std::string&) {
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->OnInterstitialVideoClicked();
}

// ============================================================================ [rewarded notifications]

void AdNetworkManager::OnRewardedAdLoadedEvent(const std::string&) {
  if (EventManager::Instance) EventManager::Instance->TriggerEvent(EventKind::AD_AVAILABILITY_CHANGED);
}

void AdNetworkManager::OnRewardedAdLoadFailedEvent(const std::string&, AdError) {
  Invoke("LoadRewardedAd", kRetrySeconds);
}

void AdNetworkManager::OnRewardedAdDisplayFailedEvent(const std::string&, AdError) {
  AdGone();
  LoadRewardedAd();
}

void AdNetworkManager::OnRewardedAdDisplayedEvent(const std::string&) {
  AdShown();
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->OnRewardedVideoStarted();
}

void AdNetworkManager::OnRewardedAdClickedEvent(const std::string&) {
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->OnRewardedVideoClicked();
}

void AdNetworkManager::OnRewardedAdHiddenEvent(const std::string&) {
  AdGone();
  // Reported at every close, whether or not a reward arrived; this class keeps no record linking
  // the two.
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->OnRewardedVideoWatched();
  LoadRewardedAd();
}

void AdNetworkManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&) {
  // The unit id and the reward's contents are dropped here: the manager learns only that a reward
  // was earned.
  if (AdvertisementManager::Instance) AdvertisementManager::Instance->RewardedVideoAdEnded();
}

}  // namespace crumble
