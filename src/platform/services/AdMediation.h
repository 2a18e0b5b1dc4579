// The ad-mediation SDK: one interface for the outside service that loads and shows full-screen
// adverts for two ad units, an interstitial and a rewarded video. SimulatedAdNetwork.h is the local
// implementation that works on this machine.
//
// Call order: SetSdkKey, then InitializeSdk; the SDK raises onSdkInitialized once, later. Each
// LoadInterstitial / LoadRewardedAd is answered later by exactly one loaded or load-failed
// notification for that unit. A shown ad uses its unit up: it must be loaded again after it is
// hidden or fails to display. The received-reward notification comes only when the viewer watched
// the rewarded video to its end.
//
// Threads: every call and every notification is on the main thread; a notification is never raised
// inside the call that caused it, always on a later frame (at the World's Services stage).
// The account values (SDK key, unit identifiers) belong to whoever runs the game: they come from the
// settings, never from code, and are never written to the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/Signal.h"

namespace crumble {

enum class AdFormat : std::uint8_t { Interstitial = 0, Rewarded = 1 };

// Why a load or a display failed. The game does not act on the code; it is there for logs and tests.
enum class AdError : std::int32_t {
  NoFill = 204,             // the network had no ad to give this time
  NotInitialized = -5601,   // a load before the SDK finished starting (or it never will)
  MalformedAdUnit = -5603,  // the unit identifier is not of the account's form
  NotLoaded = -24,          // show was asked with no loaded ad for the unit
  AlreadyShowing = -23,     // show was asked while another ad covers the screen
};

struct AdReward {
  std::string label;
  std::int32_t amount = 0;
};

// What the SDK hands over once it has started; the game does not read it.
struct SdkConfiguration {
  bool consentRequired = false;
};

// The ad network account the game runs under. Values come from the settings.
struct AdAccount {
  std::string sdkKey;              // 86 letters, digits, '-' or '_'
  std::string interstitialUnitId;  // 16 lowercase hexadecimal digits
  std::string rewardedUnitId;      // same form
};

[[nodiscard]] constexpr bool IsWellFormedSdkKey(std::string_view key) noexcept {
  if (key.size() != 86) return false;
  for (char c : key) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

[[nodiscard]] constexpr bool IsWellFormedAdUnitId(std::string_view unit) noexcept {
  if (unit.size() != 16) return false;
  for (char c : unit)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

class AdMediationSdk {
 public:
  // The notifications of one ad unit, each with the unit identifier it concerns.
  struct UnitNotifications {
    Signal<const std::string&> loaded;
    Signal<const std::string&, AdError> loadFailed;
    Signal<const std::string&, AdError> displayFailed;
    Signal<const std::string&> displayed;
    Signal<const std::string&> clicked;
    Signal<const std::string&> hidden;
  };
  struct RewardedNotifications : UnitNotifications {
    Signal<const std::string&, const AdReward&> receivedReward;
  };

  virtual ~AdMediationSdk() = default;

  // Used by the next InitializeSdk.
  virtual void SetSdkKey(const std::string& key) = 0;
  // Starts the SDK; onSdkInitialized is raised once, later, when it has started.
  virtual void InitializeSdk() = 0;
  [[nodiscard]] virtual bool IsInitialized() const = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  // True when a loaded ad of the unit can be shown at once.
  [[nodiscard]] virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  [[nodiscard]] virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  // Full screen; with no loaded ad the unit raises displayFailed.
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  Signal<const SdkConfiguration&> onSdkInitialized;
  UnitNotifications interstitial;
  RewardedNotifications rewarded;
};

}  // namespace crumble
