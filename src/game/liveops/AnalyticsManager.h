// AnalyticsManager: plain named events to the engine's analytics service, mirrored to the social
// SDK unless told otherwise. A singleton kept across scene loads. On ROUND_FINISHED it sends the
// round's reports: "roundsPlayed" (engine only), "roundsPlayed" with the count to the social SDK,
// "win" or "lose", then the statistics' end-of-round report.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class AnalyticsManager : public Component {
 public:
  static inline WorldInstance<AnalyticsManager> Instance;

  bool debugEvents = false;  // write "Analytics:: <event>" to the log before each event

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void SendEvent(const std::string& eventName, bool sendToSocial = true);
  // Heard on ROUND_FINISHED: the result and the count are the GameManager's.
  void OnRoundFinished();
};

}  // namespace crumble
