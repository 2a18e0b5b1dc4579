/*
 * Forwards named events to the engine's analytics service and, when asked, to the social SDK, and
 * on ROUND_FINISHED sends the round's result and count as read from the GameManager.
 */
#include "game/liveops/AnalyticsManager.h"

#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "game/liveops/SocialAnalytics.h"
#include "game/liveops/StatsAnalytics.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/AnalyticsServices.h"

namespace crumble {

void AnalyticsManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void AnalyticsManager::OnEnable() {
  EventManager::Subscribe(EventKind::ROUND_FINISHED, *this, &AnalyticsManager::OnRoundFinished);
}

void AnalyticsManager::OnDisable() {
  EventManager::Unsubscribe(EventKind::ROUND_FINISHED, *this, &AnalyticsManager::OnRoundFinished);
}

void AnalyticsManager::OnRoundFinished() {
  const GameManager* game = GameManager::Instance.get();
  if (!game) return;
  // Any state other than Win counts as a loss.
  const std::string result = game->State() == GameManager::GameState::Win ? "win" : "lose";
  // False keeps the plain event from the social SDK, which gets the same name with the count on
  // the next line; true could log it there twice.
  SendEvent("roundsPlayed", false);
  if (SocialAnalytics::Instance) SocialAnalytics::Instance->SendEvent("roundsPlayed", game->SessionsCount());
  SendEvent(result, true);
  if (StatsAnalytics::Instance) StatsAnalytics::Instance->SendLevelFinishEvent(result);
}

void AnalyticsManager::SendEvent(const std::string& eventName, bool sendToSocial) {
  if (debugEvents) Log("Analytics:: " + eventName);
  if (auto* engine = world().Service<EngineAnalytics>()) engine->CustomEvent(eventName);
  // Independent of the engine service: a missing one does not stop the social copy.
  if (sendToSocial && SocialAnalytics::Instance) SocialAnalytics::Instance->SendEvent(eventName);
}

}  // namespace crumble
