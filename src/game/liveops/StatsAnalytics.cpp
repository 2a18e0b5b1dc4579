/*
 * Builds the parameter lists for advert and end-of-round events and hands them to the
 * AppStatistics service, adding the network state or the GameManager's figures itself; without
 * that service both methods do nothing.
 */
#include "game/liveops/StatsAnalytics.h"

#include "game/core/GameManager.h"
#include "platform/engine/World.h"
#include "platform/services/AnalyticsServices.h"

namespace crumble {

void StatsAnalytics::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void StatsAnalytics::SendAdEvent(const std::string& eventName, const std::string& adType,
                                 const std::string& placement, const std::string& result) {
  auto* stats = world().Service<AppStatistics>();
  if (!stats) return;
  const auto* reach = world().Service<NetworkReachability>();
  // A missing reachability service counts as not connected, so "connection" is then 0.
  const bool connected = reach && reach->Current() != Reachability::NotReachable;
  stats->ReportEvent(eventName, {{"ad_type", adType},
                                 {"placement", placement},
                                 {"result", result},
                                 {"connection", static_cast<std::int32_t>(connected ? 1 : 0)}});
}

void StatsAnalytics::SendLevelFinishEvent(const std::string& result) {
  auto* stats = world().Service<AppStatistics>();
  if (!stats) return;
  const GameManager* gm = GameManager::Instance.get();
  // Without a GameManager the report is still sent, with 0 for both the count and the time.
  const std::int32_t sessions = gm ? gm->SessionsCount() : 0;
  // A timer at 42.9 is reported as 42.
  const std::int32_t seconds = gm ? static_cast<std::int32_t>(gm->LevelTimer()) : 0;  // truncates toward zero
  // Only level_count, result and time vary from round to round; the other four parameters are
  // fixed.
  stats->ReportEvent("level_finish", {{"level_number", std::int32_t{1}},
                                      {"level_name", std::string("level")},
                                      {"level_count", sessions},
                                      {"result", result},
                                      {"time", seconds},
                                      {"level_random", std::int32_t{0}},
                                      {"progress", std::int32_t{100}}});
  // Comes after ReportEvent so that the upload includes this round's event.
  stats->SendEventsBuffer();
}

}  // namespace crumble
