// NotificationScheduler: local notifications the game asks to be shown later, when the player may
// no longer be playing.
//
// The local scheduler keeps the pending series in notifications.sqlite3 in the save directory,
// table notifications(id INTEGER PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, small_icon TEXT,
// color TEXT): due_utc in the Clock's text form ("yyyy-mm-ddThh:mm:ssZ"), small_icon "skull" or
// "heart", color "#rrggbbaa". Every change is committed at once, so a killed game leaves the series
// it last scheduled. Texts are UTF-8 and stored byte for byte.
// Showing: while the game runs, DeliverDue (called every frame from the World's Services stage)
// shows each notification that comes due through a NotificationPresenter (the desktop's service,
// DesktopNotifier.h) and removes it. One that fell due while the game was not running stays pending
// until it is withdrawn, as nothing could show it then. Headless there is no presenter: nothing is
// shown and the series stays pending, for `crumble notifications` and tests to read.
// Units: delays in whole seconds; moments are the Clock's UtcTime.
// Not here: repeating notifications, per-notification cancel, sounds (every notification is
// scheduled as not silent, and the desktop service picks its own sound).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Clock.h"

struct sqlite3;

namespace crumble {

// The scheduler's built-in small icons.
enum class NotificationIcon : std::uint8_t { Skull = 0, Heart = 1 };

// "skull" or "heart": the small_icon column and the listing.
[[nodiscard]] std::string_view IconName(NotificationIcon icon) noexcept;

// RGBA, each 0 to 1.
struct NotificationColor {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};
// "#rrggbbaa", each channel rounded to the nearest of 0 to 255 (out-of-range values clamped).
[[nodiscard]] std::string ColorText(NotificationColor color);

struct NotificationRequest {
  std::chrono::seconds delay{0};  // from the clock's now; negative is treated as 0
  std::string title;
  std::string body;
  NotificationColor smallIconColor;
  NotificationIcon smallIcon = NotificationIcon::Heart;
  bool silent = false;
};

// One row of the table, as stored.
struct PendingNotification {
  std::int64_t id = 0;
  std::string dueUtc;  // the stored text; ParseUtc reads it
  std::string title;
  std::string body;
  std::string smallIcon;
  std::string color;
};

class NotificationScheduler {
 public:
  virtual ~NotificationScheduler() = default;
  // Removes every notification scheduled before that has not been shown yet.
  virtual void CancelAll() = 0;
  // Shown after the delay with the app's own icon as its large icon, whether or not the game is
  // still running then. Returns its identifier (callers may ignore it); 0 when it could not be kept.
  virtual std::int64_t ScheduleWithAppIcon(const NotificationRequest& request) = 0;
};

// Whatever shows a notification on this machine: the desktop's notification service.
class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  // Shows it now. A presenter that cannot show anything says so in the log itself (once).
  virtual void Show(const PendingNotification& notification) = 0;
};

struct NotificationDbCloser {
  void operator()(sqlite3* db) const noexcept;
};

class SqliteNotificationScheduler final : public NotificationScheduler {
 public:
  // Opens `file`, creating it (and its directory) when missing. A file that is not this store (not
  // SQLite, damaged, another table shape, other tables, views or triggers) is renamed to
  // <file>.corrupt-<UTC yyyymmddThhmmssZ> and a fresh one started; a file that cannot be written at
  // all, or is not a regular file (a FIFO is never opened), leaves the scheduler working in memory
  // for this run. Each is one log line.
  // An empty path keeps the series in memory on purpose (runs with no save directory), silently.
  // `clock` (and `presenter`, when given) must outlive the scheduler.
  SqliteNotificationScheduler(const std::filesystem::path& file, const Clock& clock,
                              NotificationPresenter* presenter = nullptr);
  SqliteNotificationScheduler(const SqliteNotificationScheduler&) = delete;
  SqliteNotificationScheduler& operator=(const SqliteNotificationScheduler&) = delete;

  void CancelAll() override;
  std::int64_t ScheduleWithAppIcon(const NotificationRequest& request) override;

  // Every pending notification, soonest first (equal moments in the order they were scheduled).
  [[nodiscard]] std::vector<PendingNotification> Pending() const;
  // Shows and removes each notification whose due moment has come and fell at or after the moment
  // the scheduler was opened. Cheap when nothing is due: the soonest moment is kept in memory.
  void DeliverDue();
  // False when the file could not be used and the series lives in memory only.
  [[nodiscard]] bool persistent() const noexcept { return persistent_; }

 private:
  void RefreshNextDue();

  const Clock& clock_;
  NotificationPresenter* presenter_;
  std::unique_ptr<sqlite3, NotificationDbCloser> db_;
  bool persistent_ = false;
  UtcTime openedAt_;
  std::optional<UtcTime> nextDue_;   // the soonest moment DeliverDue must act on
  std::vector<std::int64_t> shown_;  // shown but still in a file that refused to remove them
};

// The file the game keeps its series in: <saveDir>/notifications.sqlite3.
[[nodiscard]] std::filesystem::path NotificationsFile(const std::filesystem::path& saveDir);

// `crumble notifications`: one line per pending notification, soonest first,
//   due=<yyyy-mm-ddThh:mm:ssZ> icon=<skull|heart> title=<text> body=<text>
// with control characters in the texts written as spaces so that each stays on its line. A save
// directory without the file has nothing pending. Returns the exit code: 0, or 2 (with one log
// line) when the file exists but cannot be read as this store. Never creates or changes the file.
[[nodiscard]] int ListNotifications(const std::filesystem::path& saveDir, std::ostream& out);

}  // namespace crumble
