// StatsAnalytics: structured events with ordered parameters to the app-statistics SDK: the advert
// events and the end-of-round report. A singleton kept across scene loads.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class StatsAnalytics : public Component {
 public:
  static inline WorldInstance<StatsAnalytics> Instance;

  void Awake() override;
  // "ad_type", "placement", "result", then "connection" (1 when any network is reachable, else 0).
  void SendAdEvent(const std::string& eventName, const std::string& adType, const std::string& placement,
                   const std::string& result);
  // "level_finish" with the round's figures, then an immediate upload.
  void SendLevelFinishEvent(const std::string& result);
};

}  // namespace crumble
