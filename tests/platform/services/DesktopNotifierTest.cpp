#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/services/DesktopNotifier.h"
#include "platform/services/NotificationScheduler.h"

namespace crumble {
namespace {

using namespace std::chrono;

// The desktop service is optional: with no library to load, notifications that come due are
// dropped, the game goes on, and the log says so exactly once.
TEST(DesktopNotifier, WithNoNotificationServiceTheGameGoesOnAndSaysSoOnce) {
  FixedClock clock(UtcTime{sys_days{year{2026} / 12 / 23}});
  DesktopNotifier notifier("Crumble", "libcrumble-no-such-notify.so.0");
  SqliteNotificationScheduler scheduler({}, clock, &notifier);
  LogCapture log;
  for (int i = 1; i <= 3; ++i)
    (void)scheduler.ScheduleWithAppIcon(
        {seconds{60 * i}, "title", "body", {}, NotificationIcon::Heart, false});
  for (int i = 0; i < 3; ++i) {
    clock.Advance(minutes{1});
    scheduler.DeliverDue();
  }
  EXPECT_FALSE(notifier.available());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].starts_with("notifications: no desktop notification service")) << log.lines()[0];
  EXPECT_TRUE(scheduler.Pending().empty()) << "what came due is no longer pending, shown or not";
}

}  // namespace
}  // namespace crumble
