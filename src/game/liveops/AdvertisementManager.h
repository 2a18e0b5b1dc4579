// AdvertisementManager: the game's front for rewarded videos. A screen asks for a video with one of
// the four requests; when the ad adapter reports the reward earned, the manager raises the event of
// the reward asked for last, and the listening screen grants it. It decides no amounts.
//
// It also reports each video's start, clicks and end to the app statistics, counts earned rewards
// ("videoTotal") and holds back the next interstitial until the next countdown. A singleton kept
// across scene loads: the win panel's request is answered by the same instance after a reload.
// Nothing is shown to the player when no video is ready; the request then yields no reward event.
#pragma once

#include "game/liveops/AdvertisementType.h"
#include "platform/engine/Component.h"

namespace crumble {

class AdvertisementManager : public Component {
 public:
  static inline WorldInstance<AdvertisementManager> Instance;

  // ---- state
  AdvertisementType advertisementType = AdvertisementType::TrippleReward;  // the reward asked for last
  bool isVideoWasClicked = false;                                          // the video now playing

  void Awake() override;

  // The adapter's readiness of the rewarded unit, now.
  [[nodiscard]] bool IsVideoAvailable() const;

  // ---- requests: no readiness check; the reward event follows the request made last
  void ShowRewardedAdToTrippleReward();
  void ShowRewardedAdToGetRandomSkin();
  void ShowRewardedAdToGetMoney();
  void ShowRewardedAdToTrippleLooseReward();

  // ---- called by the ad adapter
  // The viewer earned the reward: the reward event, the interstitial hold-back, "videoTotal".
  void RewardedVideoAdEnded();
  void OnRewardedVideoStarted();
  void OnRewardedVideoClicked();
  // The video was closed, earned or not: a clicked video reports "clicked" again instead of "watched".
  void OnRewardedVideoWatched();

 private:
  void Request(AdvertisementType type);
  void Report(const char* eventName, const char* result) const;
};

}  // namespace crumble
