/*
 * Turns a request for a rewarded video into the event that grants its reward. Each request stores
 * its type and asks the ad adapter to play; the adapter's callbacks then read that stored type,
 * both to pick the reward event and to name the placement in the statistics. The click flag is
 * reset at each start and decides how the end is reported.
 */
#include "game/liveops/AdvertisementManager.h"

#include "game/core/EventManager.h"
#include "game/liveops/AdNetworkManager.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/InterstitialsManager.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/engine/World.h"

namespace crumble {

void AdvertisementManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

bool AdvertisementManager::IsVideoAvailable() const {
  return AdNetworkManager::Instance && AdNetworkManager::Instance->IsRewardedVideoReady();
}

void AdvertisementManager::ShowRewardedAdToTrippleReward() {
  Request(AdvertisementType::TrippleReward);
}
void AdvertisementManager::ShowRewardedAdToGetRandomSkin() {
  Request(AdvertisementType::RandomSkin);
}
void AdvertisementManager::ShowRewardedAdToGetMoney() {
  Request(AdvertisementType::FreeMoney);
}
void AdvertisementManager::ShowRewardedAdToTrippleLooseReward() {
  Request(AdvertisementType::TrippleRewardOnLoose);
}

void AdvertisementManager::Request(AdvertisementType type) {
  // Stored before the adapter is called, so a callback raised from within that call already sees
  // the new type.
  advertisementType = type;
  if (AdNetworkManager::Instance) AdNetworkManager::Instance->ShowRewardedVideo();
}

void AdvertisementManager::RewardedVideoAdEnded() {
  if (const auto kind = RewardEventOf(advertisementType); kind && EventManager::Instance)
    EventManager::Instance->TriggerEvent(*kind);
  // Makes ShowInterstitial return early until the next COUNTDOWN_STARTED.
  if (InterstitialsManager::Instance) InterstitialsManager::Instance->OnRewardedVideoWatched();
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->SendEvent("videoTotal", true);
}

void AdvertisementManager::OnRewardedVideoStarted() {
  isVideoWasClicked = false;
  Report("video_ads_started", "start");
}

void AdvertisementManager::OnRewardedVideoClicked() {
  isVideoWasClicked = true;
  Report("video_ads_watch", "clicked");
}

void AdvertisementManager::OnRewardedVideoWatched() {
  if (isVideoWasClicked)
    OnRewardedVideoClicked();
  else
    Report("video_ads_watch", "watched");
}

void AdvertisementManager::Report(const char* eventName, const char* result) const {
  const char* placement = PlacementOf(advertisementType);
  // A null placement must stop here: SendAdEvent takes std::string references, and building a
  // std::string from a null pointer is undefined.
  if (!placement || !StatsAnalytics::Instance) return;
  StatsAnalytics::Instance->SendAdEvent(eventName, "rewarded", placement, result);
}

}  // namespace crumble
