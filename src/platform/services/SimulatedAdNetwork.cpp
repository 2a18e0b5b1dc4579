/*
 * Turns ad requests into deferred notifications. Load, show and close calls settle their outcome
 * at once, then put a closure on one queue, which a callback in the World's Services stage drains
 * on later frames. That same callback advances the ad on screen, ending its countdown and closing
 * it when its mode asks for that. Ready flags link the two halves: a filled load sets one on
 * delivery, and a show consumes it.
 */
#include "platform/services/SimulatedAdNetwork.h"

#include <algorithm>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble {
namespace {
// Slack for rounding in summed frame times: ten steps of 0.1 add up to just under 1.0, which would
// miss a moment due at 1.0 by a whole frame.
constexpr double kTimeEpsilon = 1e-9;

const char* FormatName(AdFormat format) noexcept {
  return format == AdFormat::Rewarded ? "rewarded" : "interstitial";
}
}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(World& world, SimulatedAdNetworkConfig config)
    : world_(world), config_(config) {
  CRUMBLE_ASSERT(config_.fill >= 0 && config_.fill <= 1,
                 "ad fill is a probability: validate the setting first");
  CRUMBLE_ASSERT(config_.latencySeconds >= 0 && config_.lengthSeconds >= 0 && config_.initSeconds >= 0,
                 "ad network delays are never negative: validate the settings first");
  // The callback holds only a weak reference, so it can tell that this object is gone before it
  // touches `this`.
  std::weak_ptr<bool> alive = alive_;
  world_.AddStageCallback(Stage::Services, [this, alive] {
    if (!alive.expired()) Pump();
  });
}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

double SimulatedAdNetwork::Now() const noexcept {
  return world_.time().realtimeAsDouble();
}

AdMediationSdk::UnitNotifications& SimulatedAdNetwork::NotificationsOf(AdFormat format) noexcept {
  if (format == AdFormat::Rewarded) return rewarded;
  return interstitial;
}

// Stores an absolute due time plus the current frame. A delay of 0 therefore still waits for a
// later frame, and the running order number separates entries due at the same moment.
void SimulatedAdNetwork::Queue(double delaySeconds, std::function<void()> deliver) {
  queue_.push_back({Now() + delaySeconds, world_.time().frameCount(), nextOrder_++, std::move(deliver)});
}

// ============================================================================ [starting]

void SimulatedAdNetwork::InitializeSdk() {
  Record(RequestKind::Initialize, AdFormat::Interstitial);
  if (initAsked_) return;  // the initialised notification comes once
  // Set before the key is checked, so a call with a bad key also uses up the single attempt.
  initAsked_ = true;
  if (key_.empty()) {
    Warn("ads: no ad network SDK key is set (ad_sdk_key or CRUMBLE_AD_SDK_KEY); playing without ads");
    return;
  }
  if (!IsWellFormedSdkKey(key_)) {
    Warn(
        "ads: the ad network SDK key is malformed (it must be 86 letters, digits, '-' or '_'); "
        "playing without ads");
    return;
  }
  Queue(config_.initSeconds, [this] {
    // Set before the raise, so a handler may load ads straight away.
    initialized_ = true;
    onSdkInitialized.Raise(SdkConfiguration{});
  });
}

// ============================================================================ [loading]

void SimulatedAdNetwork::Load(AdFormat format, const std::string& unit) {
  // The outcome is fixed here, not on delivery: a load asked for before initialisation fails even
  // if the SDK starts during the latency.
  Record(RequestKind::Load, format);
  AdError failure = AdError::NoFill;
  bool filled = false;
  if (!initialized_) {
    failure = AdError::NotInitialized;
  } else if (!IsWellFormedAdUnitId(unit)) {
    failure = AdError::MalformedAdUnit;
    bool& logged = malformedUnitLogged_[static_cast<int>(format)];
    if (!logged) {
      logged = true;
      Warn(std::string("ads: the ") + FormatName(format) +
           " ad unit id is malformed (it must be 16 lowercase hexadecimal digits); that unit will not load");
    }
  } else {
    // One draw per real attempt, whatever the fill, so the fill rate changes no other draw.
    const float draw = world_.random().Value();
    // With fill 0.25 a draw of 0.2 fills and 0.3 does not; a fill of 1 passes whatever the draw.
    filled = config_.fill >= 1.0 || draw < config_.fill;
  }
  Queue(config_.latencySeconds, [this, format, unit, filled, failure] {
    if (filled) {
      // Marked before the raise, so a handler can show the ad at once. A failed load leaves an
      // earlier ready ad untouched.
      ready_[{format, unit}] = true;
      NotificationsOf(format).loaded.Raise(unit);
    } else {
      NotificationsOf(format).loadFailed.Raise(unit, failure);
    }
  });
}

bool SimulatedAdNetwork::IsReady(AdFormat format, const std::string& unit) const {
  auto it = ready_.find({format, unit});
  return it != ready_.end() && it->second;
}

// ============================================================================ [showing]

void SimulatedAdNetwork::Show(AdFormat format, const std::string& unit) {
  Record(RequestKind::Show, format);
  if (screen_ || !IsReady(format, unit)) {
    const AdError why = screen_ ? AdError::AlreadyShowing : AdError::NotLoaded;
    Queue(0, [this, format, unit, why] { NotificationsOf(format).displayFailed.Raise(unit, why); });
    return;
  }
  ready_[{format, unit}] = false;  // used up until loaded again
  // The play mode is copied here, so a later SetAutoPlay does not affect this ad.
  screen_ = Screen{.format = format,
                   .unit = unit,
                   .shownAt = Now(),
                   .shownFrame = world_.time().frameCount(),
                   .ended = config_.lengthSeconds <= 0,
                   .closeAtEnd = autoPlay_ == AdAutoPlay::WatchToEnd,
                   .closeAtOnce = autoPlay_ == AdAutoPlay::CloseAtOnce,
                   .clicked = false};
  Queue(0, [this, format, unit] { NotificationsOf(format).displayed.Raise(unit); });
  // A zero-length ad starts out ended, so Pump skips its countdown branch and the reward must be
  // queued here, after the displayed notification.
  if (screen_->ended && format == AdFormat::Rewarded)
    Queue(0, [this, unit] { rewarded.receivedReward.Raise(unit, AdReward{"reward", 1}); });
}

std::optional<SimulatedAdNetwork::ShowingAd> SimulatedAdNetwork::showing() const {
  if (!screen_) return std::nullopt;
  // With length 5, shown at 10 and now 12, 3 seconds are left. The clamp covers time that has run
  // out before Pump marks the end.
  const double left =
      screen_->ended ? 0.0 : std::max(0.0, config_.lengthSeconds - (Now() - screen_->shownAt));
  return ShowingAd{screen_->format, left, screen_->ended, screen_->clicked};
}

bool SimulatedAdNetwork::Click() {
  if (!screen_) return false;
  screen_->clicked = true;
  const AdFormat format = screen_->format;
  const std::string unit = screen_->unit;
  Queue(0, [this, format, unit] { NotificationsOf(format).clicked.Raise(unit); });
  return true;
}

bool SimulatedAdNetwork::Close() {
  if (!screen_ || !screen_->ended) return false;
  Hide();
  return true;
}

bool SimulatedAdNetwork::WatchToEnd() {
  if (!screen_) return false;
  if (screen_->ended)
    Hide();
  else
    screen_->closeAtEnd = true;
  return true;
}

bool SimulatedAdNetwork::CloseNow() {
  if (!screen_) return false;
  Hide();
  return true;
}

// Needs an ad on screen. The format and unit are copied first because the reset destroys them
// before the notification is delivered.
void SimulatedAdNetwork::Hide() {
  const AdFormat format = screen_->format;
  const std::string unit = screen_->unit;
  screen_.reset();
  Queue(0, [this, format, unit] { NotificationsOf(format).hidden.Raise(unit); });
}

// ============================================================================ [frame]

void SimulatedAdNetwork::Pump() {
  const double now = Now();
  const std::int64_t frame = world_.time().frameCount();
  // Runs before the countdown check, so an ad closed here cannot earn its reward below.
  if (screen_ && screen_->closeAtOnce && frame > screen_->shownFrame) Hide();
  if (screen_ && !screen_->ended && now + kTimeEpsilon >= screen_->shownAt + config_.lengthSeconds) {
    screen_->ended = true;
    if (screen_->format == AdFormat::Rewarded) {
      const std::string unit = screen_->unit;
      // Queued ahead of the hidden notification from the close below, so the reward arrives first.
      Queue(0, [this, unit] { rewarded.receivedReward.Raise(unit, AdReward{"reward", 1}); });
    }
  }
  if (screen_ && screen_->ended && screen_->closeAtEnd) Hide();

  // Only what was queued on an earlier frame: a notification never arrives in the frame of its cause.
  std::vector<Pending> due;
  // Due entries are moved out before any runs, since a handler that queues more would invalidate
  // iterators into the queue.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->frameQueued < frame && now + kTimeEpsilon >= it->due) {
      due.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  // Queue order is not due order: a load queued at 10.0 for 10.5 must follow a click queued at
  // 10.2 if one slow frame delivers both.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // Handlers may load or show again; what they cause is queued for later frames.
  for (Pending& p : due) p.deliver();
}

}  // namespace crumble
