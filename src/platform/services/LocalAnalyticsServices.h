// Local stand-ins for the outside reporting services. Each call becomes one JSON object on its own
// line of analytics.jsonl, in call order:
//   {"service":"engine","event":"win"}
//   {"service":"social","event":"roundsPlayed","value":3}      (value only when given)
//   {"service":"social","activate":true}
//   {"service":"statistics","event":"level_finish","params":{...}}   (keys in the order added)
//   {"service":"statistics","upload":true}
// Each line goes to the file in one write as it is made, so a killed process leaves every line before
// the kill. A file that ends mid-line gets a newline before the next object; a write that fails is
// one log line for the run of failures. A file that is not a regular one (a FIFO) is never opened.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AnalyticsServices.h"

namespace crumble {

class World;

// Appends lines to one file; with no file (empty path, one that cannot be opened, or not a regular
// file: one log line) it keeps them in memory instead, for tests and the balance simulator.
class JsonlSink {
 public:
  explicit JsonlSink(const std::filesystem::path& file);
  ~JsonlSink();
  JsonlSink(const JsonlSink&) = delete;
  JsonlSink& operator=(const JsonlSink&) = delete;

  void Write(const std::string& jsonLine);
  [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }
  // For a run that never reads its lines back (the balance simulator): keeps none from now on, and
  // lets go of those kept so far, so memory stays flat over thousands of rounds.
  void StopKeepingLines() noexcept {
    keepInMemory_ = false;
    lines_ = {};
  }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  bool midLine_ = false;       // the file's last byte is not a newline
  bool writeFailing_ = false;  // a run of failed writes is logged once
  std::vector<std::string> lines_;
  bool keepInMemory_ = true;
};

class LocalEngineAnalytics final : public EngineAnalytics {
 public:
  explicit LocalEngineAnalytics(JsonlSink& sink) : sink_(sink) {}
  void CustomEvent(const std::string& eventName) override;

 private:
  JsonlSink& sink_;
};

class LocalAppStatistics final : public AppStatistics {
 public:
  explicit LocalAppStatistics(JsonlSink& sink) : sink_(sink) {}
  void ReportEvent(const std::string& eventName, const EventParams& params) override;
  void SendEventsBuffer() override;

 private:
  JsonlSink& sink_;
};

// Initialisation completes on the frame after it is asked (at the World's Services stage).
class LocalSocialSdk final : public SocialSdk {
 public:
  LocalSocialSdk(JsonlSink& sink, World& world);
  [[nodiscard]] bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;
  void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum) override;

 private:
  void Pump();
  JsonlSink& sink_;
  World& world_;
  bool initialized_ = false;
  std::int64_t initAskedFrame_ = -1;
  std::vector<std::function<void()>> pending_;
};

// Reachable when a network interface other than loopback is up (in a browser page, which sees no
// interfaces: when the browser says it is online), unless forced either way.
class LocalReachability final : public NetworkReachability {
 public:
  explicit LocalReachability(std::optional<bool> forced = std::nullopt) : forced_(forced) {}
  [[nodiscard]] Reachability Current() const override;

 private:
  std::optional<bool> forced_;
};

}  // namespace crumble
