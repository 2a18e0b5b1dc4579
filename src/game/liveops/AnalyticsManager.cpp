#include "game/liveops/AnalyticsManager.h"

#include "game/liveops/SocialAnalytics.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/AnalyticsServices.h"

namespace crumble {

void AnalyticsManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void AnalyticsManager::SendEvent(const std::string& eventName, bool sendToSocial) {
  if (debugEvents) Log("Analytics:: " + eventName);
  if (auto* engine = world().Service<EngineAnalytics>()) engine->CustomEvent(eventName);
  if (sendToSocial && SocialAnalytics::Instance) SocialAnalytics::Instance->SendEvent(eventName);
}

}  // namespace crumble
