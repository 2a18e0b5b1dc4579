/*
 * Checks which notifications are left pending when a player leaves the game, using a scheduler
 * that keeps them in a file and a clock the tests move by hand. An AppRun stands for one start of
 * the app, and leaving is played by pausing the world or shutting it down. The file lies in a
 * temporary directory made for the test, so a second AppRun on the same directory finds what the
 * first one stored. Due times come from the fixed clock, while the withdrawal after a start is
 * timed by the frames that are run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/bots/BotsManager.h"
#include "game/core/EventManager.h"
#include "game/liveops/NotificationsManager.h"
#include "platform/engine/World.h"
#include "platform/services/Clock.h"
#include "platform/services/NotificationScheduler.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr double kFrame = 1.0 / 60.0;
// A fixed start lets the due times be compared as exact strings.
const UtcTime kMorning = UtcTime{sys_days{year{2026} / 12 / 23}} + hours{9};
// The names hold no space, because a test takes the rival to be the title's text up to its first
// space.
const std::vector<std::string> kRivals = {"Ann", "Bob", "Cleo", "Dave", "Eve", "Finn"};

// The code points of UTF-8 text, decoded here rather than trusted to the source's escapes.
std::vector<char32_t> CodePoints(const std::string& utf8) {
  // Expects well-formed UTF-8: the lead byte alone decides how many bytes are read after it, and
  // nothing checks that they are there.
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // The mask keeps the payload bits of the lead byte. For F0 9F 8F 81, extra is 3 and the mask
    // 0x07, so cp starts at 0; the next three bytes add 0x1F, 0x0F and 0x01, six bits at a time,
    // which gives 0x1F3C1.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The last n code points, or the whole text when it is shorter, so that a short title fails the
// comparison instead of reading before the start.
std::vector<char32_t> Tail(const std::vector<char32_t>& cps, std::size_t n) {
  return {cps.end() - static_cast<std::ptrdiff_t>(std::min(n, cps.size())), cps.end()};
}

// One run of the app: a world with the notification scheduler on a file in `dir`, the roster whose
// names the rivals take, and the manager on a kept object.
class AppRun {
 public:
  AppRun(const fs::path& dir, UtcTime start) : clock(start), world(11) {
    scheduler = &world.AddService<NotificationScheduler>(
        std::make_unique<SqliteNotificationScheduler>(NotificationsFile(dir), clock));
    world.CreateObject("EventManager").AddComponent<EventManager>();
    world.CreateObject("BotsManager").AddComponent<BotsManager>().names = kRivals;
    manager = &world.CreateObject("NotificationsManager").AddComponent<NotificationsManager>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  [[nodiscard]] std::vector<PendingNotification> Pending() const {
    // The cast holds because the constructor installs exactly this scheduler type.
    return static_cast<const SqliteNotificationScheduler*>(scheduler)->Pending();
  }

  // Declared before the world so that it outlives the scheduler, which the world owns and which
  // reads the time from it.
  FixedClock clock;
  World world;
  World::Scope current_{world};  // the tests call the game between frames too
  NotificationScheduler* scheduler = nullptr;
  NotificationsManager* manager = nullptr;
};

class NotificationsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crumble-reengage-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable buffer and holds
    // the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(NotificationsManagerTest, TwoDeparturesAnHourApartLeaveEightTimedFromTheSecond) {
  AppRun run(dir_, kMorning);
  run.Frames(90);
  run.world.SetApplicationPaused(true);
  // Eight here and eight again after the second departure: a new departure replaces the earlier
  // series instead of adding to it.
  ASSERT_EQ(run.Pending().size(), 8u);
  run.world.SetApplicationPaused(false);
  EXPECT_EQ(run.Pending().size(), 8u) << "coming back withdraws nothing";

  run.clock.Advance(hours{1});
  run.world.SetApplicationPaused(true);
  const std::vector<PendingNotification> rows = run.Pending();
  ASSERT_EQ(rows.size(), 8u);
  const UtcTime left = kMorning + hours{1};
  // Fifteen minutes, then one to seven whole days. With the second departure at 10:00, the first
  // is due at 10:15 and the others at 10:00 on the seven days that follow.
  const seconds delays[] = {seconds{900},    seconds{86400},  seconds{172800}, seconds{259200},
                            seconds{345600}, seconds{432000}, seconds{518400}, seconds{604800}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(rows[i].dueUtc, FormatUtc(left + delays[i])) << "notification " << i + 1;
    EXPECT_EQ(rows[i].smallIcon, i == 0 ? "skull" : "heart") << "notification " << i + 1;
    EXPECT_EQ(rows[i].color, "#0099ffff");
  }
}

TEST_F(NotificationsManagerTest, TheSeriesRepeatsTheFourPairsWithOneRivalEach) {
  AppRun run(dir_, kMorning);
  run.Frames(2);
  run.world.SetApplicationPaused(true);
  const std::vector<PendingNotification> rows = run.Pending();
  ASSERT_EQ(rows.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].title, rows[i + 4].title) << "pairs " << i + 1 << " and " << i + 5;
    EXPECT_EQ(rows[i].body, rows[i + 4].body) << "pairs " << i + 1 << " and " << i + 5;
    const std::string& title = rows[i].title;
    // If the title had no space, find would give npos and the whole title would be taken, which
    // then fails the lookup among the rivals.
    const std::string rival = title.substr(0, title.find(' '));
    EXPECT_NE(std::find(kRivals.begin(), kRivals.end(), rival), kRivals.end()) << title;
    EXPECT_EQ(title, rival + NotificationsManager::kTitleSuffix);
  }
  EXPECT_EQ(rows[0].body, "Come back to play against your friends");
  EXPECT_EQ(rows[1].body, "Can you win the next race?");
  EXPECT_EQ(rows[2].body, rows[3].body);

  // The same rivals come back at every later departure of this run.
  run.world.SetApplicationPaused(false);
  run.clock.Advance(hours{5});
  run.world.SetApplicationPaused(true);
  const std::vector<PendingNotification> again = run.Pending();
  ASSERT_EQ(again.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(again[i].title, rows[i].title);
}

TEST_F(NotificationsManagerTest, TitlesAndTheFlagBodyHoldTheExactCodePoints) {
  AppRun run(dir_, kMorning);
  run.Frames(2);
  run.world.SetApplicationPaused(true);
  const std::vector<PendingNotification> rows = run.Pending();
  ASSERT_EQ(rows.size(), 8u);

  const std::vector<char32_t> title = CodePoints(rows[0].title);
  // The suffix is 26 plain characters followed by five code points, four of which join into one
  // runner. A lost joiner or variation selector would change the picture but hardly the text, so
  // code points are compared. Only the tail is checked, since the rival's name comes before it.
  const std::u32string expectedSuffix = U" challenges you for a run \U0001F3C3\u200D\u2642\uFE0F\U0001F389";
  EXPECT_EQ(Tail(title, expectedSuffix.size()),
            std::vector<char32_t>(expectedSuffix.begin(), expectedSuffix.end()));
  const std::u32string flagBody = U"Come back to win the next race \U0001F3C1";
  // Indexes 2 and 3 are the pairs with the flag body, and 6 and 7 are their repeats.
  for (std::size_t i : {2u, 3u, 6u, 7u})
    EXPECT_EQ(CodePoints(rows[i].body), std::vector<char32_t>(flagBody.begin(), flagBody.end())) << i + 1;

  // The listing carries the same bytes.
  std::ostringstream listing;
  ASSERT_EQ(ListNotifications(dir_, listing), 0);
  EXPECT_NE(listing.str().find("title=" + rows[0].title + " body=" + rows[0].body + "\n"), std::string::npos);
}

TEST_F(NotificationsManagerTest, NotificationsScheduledAtQuitAreWithdrawnOneSecondAfterTheNextStart) {
  {
    AppRun first(dir_, kMorning);
    first.Frames(2);
    // Quitting without a pause before it must also leave the series behind. The block then ends
    // this run before the file is listed and opened again.
    first.world.Shutdown();
  }
  {
    std::ostringstream listing;
    ASSERT_EQ(ListNotifications(dir_, listing), 0);
    const std::string text = listing.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << text;
  }
  // Thirty hours later the fifteen-minute and one-day notifications are past due, yet all eight
  // rows are still listed, so it is the manager that withdraws them and not the passing of time.
  AppRun next(dir_, kMorning + hours{30});
  next.Frames(58);  // just short of 1 s of game time
  EXPECT_EQ(next.Pending().size(), 8u);
  // 58 frames are 0.967 s and 62 are 1.033 s, so the two checks stand on either side of the
  // one-second mark.
  next.Frames(4);
  EXPECT_TRUE(next.Pending().empty());
}

TEST_F(NotificationsManagerTest, ALaterCopyDestroysItselfAndTheFirstStaysTheInstance) {
  AppRun run(dir_, kMorning);
  run.world.CreateObject("copy").AddComponent<NotificationsManager>();
  // The instance is checked before a frame has run, so the copy must not take the place even for a
  // moment. Its object is looked for after a frame.
  EXPECT_EQ(NotificationsManager::Instance.get(), run.manager);
  run.Frames(1);
  EXPECT_EQ(run.world.Find("copy"), nullptr);
}

}  // namespace
}  // namespace crumble
