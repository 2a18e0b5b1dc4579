// AnalyticsManager: plain named events to the engine's analytics service, mirrored to the social
// SDK unless told otherwise. A singleton kept across scene loads.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class AnalyticsManager : public Component {
 public:
  static inline WorldInstance<AnalyticsManager> Instance;

  bool debugEvents = false;  // write "Analytics:: <event>" to the log before each event

  void Awake() override;
  void SendEvent(const std::string& eventName, bool sendToSocial = true);
};

}  // namespace crumble
