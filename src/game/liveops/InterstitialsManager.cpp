/*
 * Decides whether an interstitial is requested and reports what the adapter says about it. An
 * earned rewarded video sets a hold-back flag that makes ShowInterstitial do nothing, and the next
 * COUNTDOWN_STARTED clears it. The adapter's callbacks report under the placement stored by the
 * last request that got through.
 */
#include "game/liveops/InterstitialsManager.h"

#include "game/core/EventManager.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/engine/World.h"

namespace crumble {

void InterstitialsManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void InterstitialsManager::Start() {
  EventManager::Subscribe(EventKind::COUNTDOWN_STARTED, *this, &InterstitialsManager::AllowInterstitial);
}

void InterstitialsManager::OnDisable() {
  EventManager::Unsubscribe(EventKind::COUNTDOWN_STARTED, *this, &InterstitialsManager::AllowInterstitial);
}

void InterstitialsManager::ShowInterstitial(const std::string& plac) {
  // Returns before the placement is stored, so a held-back request does not change what later
  // reports carry.
  if (rewardedVideoWatched) return;
  // Must precede the adapter call, because Report reads this member for the callbacks that follow.
  placement = plac;
  if (AdNetworkManager::Instance) AdNetworkManager::Instance->ShowInterstitial();
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->SendEvent("ad_shown_interstitial", true);
}

void InterstitialsManager::OnRewardedVideoWatched() {
  rewardedVideoWatched = true;
}

void InterstitialsManager::AllowInterstitial() {
  rewardedVideoWatched = false;
}

void InterstitialsManager::OnInterstitialVideoAvailable() {
  Report("video_ads_available", "success");
}

void InterstitialsManager::OnInterstitialVideoNotAvailable() {
  Report("video_ads_available", "not_available");
}

void InterstitialsManager::OnInterstitialVideoStarted() {
  // Cleared at each start so that a click on the previous interstitial does not suppress this
  // one's "watched" report.
  isVideoWasClicked = false;
  Report("video_ads_started", "start");
}

void InterstitialsManager::OnInterstitialVideoClicked() {
  isVideoWasClicked = true;
  Report("video_ads_watch", "clicked");
}

void InterstitialsManager::OnInterstitialVideoWatched() {
  if (!isVideoWasClicked) Report("video_ads_watch", "watched");
}

void InterstitialsManager::Report(const char* eventName, const char* result) const {
  if (StatsAnalytics::Instance)
    StatsAnalytics::Instance->SendAdEvent(eventName, "interstitial", placement, result);
}

}  // namespace crumble
