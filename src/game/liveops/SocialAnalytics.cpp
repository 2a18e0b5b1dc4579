/*
 * Initialises the social SDK or, when that is already done, records an activation, at start and on
 * each return to the foreground, and passes app events on to it.
 */
#include "game/liveops/SocialAnalytics.h"

#include "platform/engine/World.h"
#include "platform/services/AnalyticsServices.h"

namespace crumble {

void SocialAnalytics::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void SocialAnalytics::Start() {
  ActivateOrInit();
}

void SocialAnalytics::OnApplicationPause(bool paused) {
  if (!paused) ActivateOrInit();
}

void SocialAnalytics::ActivateOrInit() {
  SocialSdk* sdk = world().Service<SocialSdk>();
  if (!sdk) return;
  if (sdk->IsInitialized()) {
    sdk->ActivateApp();
  } else {
    // Activation is left to the completion callback; the captured pointer requires the service to
    // outlive the initialisation.
    sdk->Init([sdk] { sdk->ActivateApp(); });
  }
}

void SocialAnalytics::SendEvent(const std::string& eventName) {
  SocialSdk* sdk = world().Service<SocialSdk>();
  if (sdk && sdk->IsInitialized()) sdk->LogAppEvent(eventName, std::nullopt);
}

void SocialAnalytics::SendEvent(const std::string& eventName, std::int32_t val) {
  // Above 16777216 a float can no longer hold every whole number, so larger values may be rounded.
  if (SocialSdk* sdk = world().Service<SocialSdk>()) sdk->LogAppEvent(eventName, static_cast<float>(val));
}

}  // namespace crumble
