// The outside reporting services the game talks to: the engine's analytics service, the
// app-statistics SDK, the social network's app-event SDK, and the device's network reachability.
//
// Each is an interface; the local implementations (LocalAnalyticsServices.h) append one JSON line
// per call to analytics.jsonl in the save directory, in call order, and can be read back by tests.
// All calls come from the main thread. Completion notifications (the social SDK's initialisation)
// are delivered on the main thread on a later frame, through Pump().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace crumble {

// Ordered parameters: keys in the order they were added; each value a string or a 32-bit integer.
using EventParam = std::pair<std::string, std::variant<std::string, std::int32_t>>;
using EventParams = std::vector<EventParam>;

class EngineAnalytics {
 public:
  virtual ~EngineAnalytics() = default;
  virtual void CustomEvent(const std::string& eventName) = 0;
};

class AppStatistics {
 public:
  virtual ~AppStatistics() = default;
  virtual void ReportEvent(const std::string& eventName, const EventParams& params) = 0;
  virtual void SendEventsBuffer() = 0;
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  [[nodiscard]] virtual bool IsInitialized() const = 0;
  // The handler runs once, on the main thread, when initialisation completes (a later frame).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum) = 0;
};

enum class Reachability : std::uint8_t {
  NotReachable = 0,
  ViaCarrierDataNetwork = 1,
  ViaLocalAreaNetwork = 2
};

class NetworkReachability {
 public:
  virtual ~NetworkReachability() = default;
  [[nodiscard]] virtual Reachability Current() const = 0;
};

}  // namespace crumble
