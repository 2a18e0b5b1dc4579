// Fuzzes the saved notification series: the input is the bytes of notifications.sqlite3 as a crash,
// another program or a damaged card may have left it. Holds SqliteNotificationScheduler to: it always
// opens (a file that is not this store is set aside for a fresh one), lists what it holds soonest
// first, delivers what is due once (never again on the next frame) without a crash, and keeps a notification
// scheduled afterwards.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/services/Clock.h"
#include "platform/services/NotificationScheduler.h"

using namespace crumble;

namespace {

struct CountingPresenter final : NotificationPresenter {
  void Show(const PendingNotification&) override { ++shown; }
  int shown = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Clear();
  const auto file = scratch.Write("save/notifications.sqlite3", fuzz::AsText(data, size));
  FixedClock clock(*ParseUtc("2026-12-23T13:00:00Z"));
  CountingPresenter presenter;
  SqliteNotificationScheduler scheduler(file, clock, &presenter);
  const std::vector<PendingNotification> before = scheduler.Pending();
  for (std::size_t i = 1; i < before.size(); ++i)
    if (before[i].dueUtc < before[i - 1].dueUtc && ParseUtc(before[i].dueUtc) &&
        ParseUtc(before[i - 1].dueUtc))
      fuzz::Broken("the pending list is not soonest first");
  clock.Advance(std::chrono::hours(24 * 400));
  scheduler.DeliverDue();
  const int shown = presenter.shown;
  scheduler.DeliverDue();
  if (presenter.shown != shown) fuzz::Broken("a notification was shown again on the next frame");
  NotificationRequest request;
  request.delay = std::chrono::seconds(60);
  request.title = "Come back";
  request.body = std::string("a\0b", 3);
  const std::int64_t id = scheduler.ScheduleWithAppIcon(request);
  bool kept = false;
  for (const PendingNotification& p : scheduler.Pending()) kept |= p.id == id && p.body == request.body;
  if (id == 0 || !kept) fuzz::Broken("a notification scheduled after opening was not kept");
  return 0;
}
