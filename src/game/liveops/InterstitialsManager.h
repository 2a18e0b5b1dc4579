// InterstitialsManager: whether an interstitial (a full-screen advert between rounds) is shown when
// a round's panel continues, and its reports to the app statistics.
//
// Pacing: one is due on every continue, except after a rewarded-video reward was earned since the
// last countdown started; that hold-back counts no time and no rounds. A singleton kept across
// scene loads, so the hold-back carries over the reload that follows a round.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class InterstitialsManager : public Component {
 public:
  static inline WorldInstance<InterstitialsManager> Instance;

  // ---- state
  bool isVideoWasClicked = false;     // the interstitial now playing was clicked
  std::string placement = "loose";    // reported with every interstitial report; the last ShowInterstitial's
  bool rewardedVideoWatched = false;  // a reward was earned since the last countdown: hold back

  void Awake() override;
  void Start() override;  // subscribes AllowInterstitial to COUNTDOWN_STARTED
  void OnDisable() override;

  // Unless held back: asks the adapter to show one, then sends "ad_shown_interstitial".
  void ShowInterstitial(const std::string& plac);
  void OnRewardedVideoWatched();
  void AllowInterstitial();

  // ---- called by the ad adapter
  void OnInterstitialVideoAvailable();
  void OnInterstitialVideoNotAvailable();
  void OnInterstitialVideoStarted();
  void OnInterstitialVideoClicked();
  // No end report for a clicked interstitial.
  void OnInterstitialVideoWatched();

 private:
  void Report(const char* eventName, const char* result) const;
};

}  // namespace crumble
