#include "platform/services/LocalAnalyticsServices.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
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
    // O_NONBLOCK: a FIFO under the name would otherwise hang the game here until somebody read it.
    // Read and write: the last byte is read back below.
    fd_ = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd_);
      fd_ = -1;
      Warn("analytics: " + file.string() + " is not a regular file; reports are kept in memory only");
    } else if (fd_ < 0) {
      Warn("analytics: cannot open " + file.string() + " for writing (" + std::strerror(errno) +
           "); reports are kept in memory only");
    } else {
      ::fcntl(fd_, F_SETFL, O_APPEND);
      // A file left ending mid-line (a killed writer, a full disk) gets its line ended first, so the
      // next object starts a line of its own.
      char last = '\n';
      if (info.st_size > 0 && ::pread(fd_, &last, 1, info.st_size - 1) != 1) last = '\n';
      midLine_ = last != '\n';
    }
    path_ = file;
  }
  keepInMemory_ = fd_ < 0;  // a long run writing to a file keeps nothing in memory
}

JsonlSink::~JsonlSink() {
  if (fd_ >= 0) ::close(fd_);
}

void JsonlSink::Write(const std::string& jsonLine) {
  if (keepInMemory_) lines_.push_back(jsonLine);
  if (fd_ < 0) return;
  // One write(2) per line, so a line is either whole in the file or, after a failure, ended by the
  // newline that starts the next one.
  std::string bytes;
  bytes.reserve(jsonLine.size() + 2);
  if (midLine_) bytes += '\n';
  bytes += jsonLine;
  bytes += '\n';
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == bytes.size()) {
    midLine_ = false;
    writeFailing_ = false;
    return;
  }
  midLine_ = done > 0 || midLine_;
  if (writeFailing_) return;
  writeFailing_ = true;
  Log("analytics: cannot write to " + path_.string() + " (" + std::strerror(errno) +
      "); reports are lost until it can be written again");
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
#ifdef __EMSCRIPTEN__
  // A page sees no network interfaces: the browser's own answer.
  const bool online = EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
  return online ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
#else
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
#endif
}

}  // namespace crumble
