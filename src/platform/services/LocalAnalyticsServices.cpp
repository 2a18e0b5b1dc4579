#include "platform/services/LocalAnalyticsServices.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {
using Json = nlohmann::ordered_json;

std::string Dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

JsonlSink::JsonlSink(const std::filesystem::path& file) {
  if (!file.empty()) {
    file_ = std::fopen(file.c_str(), "ab");
    if (!file_)
      Warn("analytics: cannot open " + file.string() + " for writing; reports are kept in memory only");
  }
  keepInMemory_ = file_ == nullptr;  // a long run writing to a file keeps nothing in memory
}

JsonlSink::~JsonlSink() {
  if (file_) std::fclose(file_);
}

void JsonlSink::Write(const std::string& jsonLine) {
  if (keepInMemory_) lines_.push_back(jsonLine);
  if (file_) {
    std::fwrite(jsonLine.data(), 1, jsonLine.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
}

void LocalEngineAnalytics::CustomEvent(const std::string& eventName) {
  Json j;
  j["service"] = "engine";
  j["event"] = eventName;
  sink_.Write(Dump(j));
}

void LocalAppStatistics::ReportEvent(const std::string& eventName, const EventParams& params) {
  Json j;
  j["service"] = "statistics";
  j["event"] = eventName;
  Json p = Json::object();
  for (const auto& [key, value] : params) {
    if (const auto* s = std::get_if<std::string>(&value))
      p[key] = *s;
    else
      p[key] = std::get<std::int32_t>(value);
  }
  j["params"] = std::move(p);
  sink_.Write(Dump(j));
}

void LocalAppStatistics::SendEventsBuffer() {
  Json j;
  j["service"] = "statistics";
  j["upload"] = true;
  sink_.Write(Dump(j));
}

LocalSocialSdk::LocalSocialSdk(JsonlSink& sink, World& world) : sink_(sink), world_(world) {
  world_.AddStageCallback(Stage::Services, [this] { Pump(); });
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
  if (onInitComplete) pending_.push_back(std::move(onInitComplete));
  if (initAskedFrame_ < 0) initAskedFrame_ = world_.time().frameCount();
}

void LocalSocialSdk::Pump() {
  if (initialized_ || initAskedFrame_ < 0 || world_.time().frameCount() <= initAskedFrame_) return;
  initialized_ = true;
  std::vector<std::function<void()>> done;
  done.swap(pending_);
  for (auto& f : done) f();
}

void LocalSocialSdk::ActivateApp() {
  Json j;
  j["service"] = "social";
  j["activate"] = true;
  sink_.Write(Dump(j));
}

void LocalSocialSdk::LogAppEvent(const std::string& eventName, std::optional<float> valueToSum) {
  Json j;
  j["service"] = "social";
  j["event"] = eventName;
  if (valueToSum) {
    const float v = *valueToSum;
    // Whole values are written as integers, as the reports are read: "value":3, not 3.0.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e9f)
      j["value"] = static_cast<long long>(v);
    else
      j["value"] = v;
  }
  sink_.Write(Dump(j));
}

Reachability LocalReachability::Current() const {
  if (forced_) return *forced_ ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
      up = true;
      break;
    }
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

}  // namespace crumble
