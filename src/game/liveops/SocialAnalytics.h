// SocialAnalytics: starts the social SDK, records an app activation at start and at every return
// from the background, and logs app events. A singleton kept across scene loads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class SocialAnalytics : public Component {
 public:
  static inline WorldInstance<SocialAnalytics> Instance;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  // Dropped silently until the SDK has finished initialising.
  void SendEvent(const std::string& eventName);
  // Sent as it is, with the value to sum as a float.
  void SendEvent(const std::string& eventName, std::int32_t val);

 private:
  void ActivateOrInit();
};

}  // namespace crumble
