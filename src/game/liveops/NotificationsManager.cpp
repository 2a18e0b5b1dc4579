/*
 * Schedules a series of reminders when the app is left and clears pending ones shortly after the
 * next start. Start builds four title and body pairs once, and they are reused at each departure.
 * Pause and quit both go through SendNotifications, which cancels before it schedules, so a pause
 * followed by a quit leaves one series, not two.
 */
#include "game/liveops/NotificationsManager.h"

#include <chrono>
#include <utility>

#include "game/bots/BotsManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/NotificationScheduler.h"

namespace crumble {

namespace {

constexpr float kInitDelaySeconds = 1.0f;  // notifications left by the previous run go 1 s after start
constexpr int kFirstDelaySeconds = 15 * 60;
constexpr int kDaySeconds = 86400;
constexpr NotificationColor kSmallIconColor{0.0f, 0.6f, 1.0f, 1.0f};

}  // namespace

void NotificationsManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void NotificationsManager::Start() {
  if (!BotsManager::Instance) {
    Log("NotificationsManager: no bot roster to name the rivals; no notifications this run");
    return;
  }
  // kBody3 appears twice so that the list reaches the four entries SendNotifications needs; each
  // title gets its own name draw.
  for (const char* body : {kBody1, kBody2, kBody3, kBody3})
    notificationsTextList.emplace_back(BotsManager::Instance->GetRandomEnglishName() + kTitleSuffix, body);
  Invoke("Init", kInitDelaySeconds);
}

void NotificationsManager::OnApplicationPause(bool paused) {
  if (paused) SendNotifications();
}

void NotificationsManager::OnApplicationQuit() {
  SendNotifications();
}

std::span<const NamedMethod> NotificationsManager::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&NotificationsManager::Init>("Init")};
  // The span points into the array, so the array must be static; a local one would be gone once
  // the method returns.
  return kMethods;
}

void NotificationsManager::Init() {
  if (auto* scheduler = world().Service<NotificationScheduler>()) scheduler->CancelAll();
}

void NotificationsManager::SendNotifications() {
  auto* scheduler = world().Service<NotificationScheduler>();
  if (!scheduler) return;
  scheduler->CancelAll();
  // Guards index 0 and the indices day % 4 below, which run from 0 to 3: day 4 uses entry 0, and
  // day 7, due after 604800 seconds, uses entry 3.
  if (notificationsTextList.size() < 4) return;  // Start found no roster: nothing to say
  const NotificationText& first = notificationsTextList[0];
  (void)scheduler->ScheduleWithAppIcon({std::chrono::seconds{kFirstDelaySeconds}, first.Message1,
                                        first.Message2, kSmallIconColor, NotificationIcon::Skull, false});
  // Days 1 to 7 take the pairs 2, 3, 4, 1, 2, 3, 4.
  for (int day = 1; day <= 7; ++day)
    SendNotification(day * kDaySeconds, notificationsTextList[static_cast<std::size_t>(day % 4)]);
}

// The pair is taken by value, so moving its strings out empties the copy and leaves
// notificationsTextList intact for the next departure.
void NotificationsManager::SendNotification(int seconds, NotificationText nText) {
  auto* scheduler = world().Service<NotificationScheduler>();
  if (!scheduler) return;
  (void)scheduler->ScheduleWithAppIcon({std::chrono::seconds{seconds}, std::move(nText.Message1),
                                        std::move(nText.Message2), kSmallIconColor, NotificationIcon::Heart,
                                        false});
}

}  // namespace crumble
