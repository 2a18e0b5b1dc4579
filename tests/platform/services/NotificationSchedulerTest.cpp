/*
 * Exercises the notification store from scheduling to listing, delivery and recovery. A scheduler
 * turns a request into a row whose due moment comes from the test's clock, keeps it in an SQLite
 * file, and hands it to the presenter once DeliverDue finds it due. ListNotifications reads the
 * same file independently, as the shell would, which lets the tests tell what reached the disk
 * from what the scheduler merely remembers. Files that cannot serve as a store are either set
 * aside under a dated name or left alone while the series lives in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/services/NotificationScheduler.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Due moments and the names of files set aside are worked out from this noon: a request for 900 s
// falls due at 12:15:00Z, and a store set aside at the start ends in 20261223T120000Z.
const UtcTime kNoon = UtcTime{sys_days{year{2026} / 12 / 23}} + hours{12};
// Stored as #0099ffff, since 0.6 * 255 = 153 = 0x99.
constexpr NotificationColor kBlue{0.0f, 0.6f, 1.0f, 1.0f};

// Takes the place of the desktop and keeps the titles in the order they were shown, so both a
// repeat and a wrong order are visible.
class RecordingPresenter final : public NotificationPresenter {
 public:
  void Show(const PendingNotification& n) override { shown.push_back(n.title); }
  std::vector<std::string> shown;
};

// Gives a test its own empty directory and a clock that moves only when told to. No scheduler is
// opened here, because many tests must first put something in the store's place.
class NotificationSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crumble-notifications-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Uses the program's own helper, so that the scheduler and the listing, which is given only the
  // directory, agree on the file.
  [[nodiscard]] fs::path File() const { return NotificationsFile(dir_); }
  // Checks the exit code along with the text: 0 covers a readable store and one that does not
  // exist, 2 a file that cannot be read as one.
  [[nodiscard]] std::string Listing(int expectedCode = 0) const {
    std::ostringstream out;
    EXPECT_EQ(ListNotifications(dir_, out), expectedCode);
    return out.str();
  }
  static NotificationRequest Request(int seconds, std::string title,
                                     NotificationIcon icon = NotificationIcon::Heart) {
    // The parameter hides the name seconds, hence the full std::chrono::seconds. The number is
    // repeated in the body, so a row can be traced back to its request.
    return {std::chrono::seconds{seconds}, std::move(title), "body of " + std::to_string(seconds), kBlue,
            icon};
  }

  fs::path dir_;
  // Schedulers go on reading this clock after they are built, so a later Advance or Set changes
  // what they consider due.
  FixedClock clock_{kNoon};
};

TEST_F(NotificationSchedulerTest, StoresEachRowWithItsDueMomentFromTheClockAndListsThemSoonestFirst) {
  {
    SqliteNotificationScheduler scheduler(File(), clock_);
    EXPECT_TRUE(scheduler.persistent());
    // Ids are positive, which lets the tests use "greater than 0" to mean that the request was
    // accepted.
    EXPECT_GT(scheduler.ScheduleWithAppIcon(Request(86400, "b")), 0);
    clock_.Advance(microseconds{400000});  // a fraction of a second never reaches the stored moment
    (void)scheduler.ScheduleWithAppIcon(Request(900, "a", NotificationIcon::Skull));
    (void)scheduler.ScheduleWithAppIcon(Request(86400, "c"));
    const std::vector<PendingNotification> rows = scheduler.Pending();
    // Scheduled as b, a, c but listed as a, b, c. The c request is made 0.4 s after noon, and with
    // the fraction dropped it lands on the same 12:00:00Z a day later as b.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].dueUtc, "2026-12-23T12:15:00Z");
    EXPECT_EQ(rows[0].smallIcon, "skull");
    EXPECT_EQ(rows[0].color, "#0099ffff");
    EXPECT_EQ(rows[0].body, "body of 900");
    EXPECT_EQ(rows[1].title, "b") << "equal moments keep the order they were scheduled in";
    EXPECT_EQ(rows[2].title, "c");
  }
  // The series outlives the game that scheduled it.
  EXPECT_EQ(Listing(),
            "due=2026-12-23T12:15:00Z icon=skull title=a body=body of 900\n"
            "due=2026-12-24T12:00:00Z icon=heart title=b body=body of 86400\n"
            "due=2026-12-24T12:00:00Z icon=heart title=c body=body of 86400\n");
}

TEST_F(NotificationSchedulerTest, RowsAnotherWriterLeftAreListedByTheMomentTheyName) {
  { SqliteNotificationScheduler first(File(), clock_); }
  {
    sqlite3* raw = nullptr;
    // A connection that bypasses the scheduler writes rows the scheduler itself would not produce;
    // the block above has already created the table.
    ASSERT_EQ(sqlite3_open(File().string().c_str(), &raw), SQLITE_OK);
    // SQLite orders a blob after every text: by the column alone the sooner row came last.
    ASSERT_EQ(
        sqlite3_exec(raw,
                     "INSERT INTO notifications(due_utc, title) VALUES('2028-01-27T13:01:00Z', 'later'), "
                     "(CAST('2026-12-24T14:00:00Z' AS BLOB), 'sooner'), ('not a moment', 'none')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
  }
  SqliteNotificationScheduler scheduler(File(), clock_);
  std::vector<std::string> titles;
  for (const PendingNotification& p : scheduler.Pending()) titles.push_back(p.title);
  // The moment is read from the blob as well, so 2026 comes before 2028, and a text that names no
  // moment goes last instead of dropping its row.
  EXPECT_EQ(titles, (std::vector<std::string>{"sooner", "later", "none"}));
}

// The game writes its series while a player lists it from the shell: each side waits for the other's
// moment with the file instead of failing (the listing used to answer 2, the game to lose a write).
TEST_F(NotificationSchedulerTest, AListingAndTheGameWaitForEachOthersWriteInsteadOfFailing) {
  SqliteNotificationScheduler scheduler(File(), clock_);
  (void)scheduler.ScheduleWithAppIcon(Request(900, "a"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().string().c_str(), &other), SQLITE_OK);
  // Holds the file's lock from a second connection, as another process in the middle of a write
  // would.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(milliseconds{150});
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  // Runs while the lock is still held for about 150 ms. Listing also expects code 0, so giving up
  // early fails here.
  const std::string listed = Listing();
  // The connection is used by one thread at a time: the join must come before the next statement
  // on it.
  release.join();
  EXPECT_EQ(listed, "due=2026-12-23T12:15:00Z icon=heart title=a body=body of 900\n");

  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread releaseAgain([other] {
    std::this_thread::sleep_for(milliseconds{150});
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_GT(scheduler.ScheduleWithAppIcon(Request(1800, "b")), 0) << "the game's write waited its turn";
  releaseAgain.join();
  sqlite3_close(other);
  EXPECT_EQ(scheduler.Pending().size(), 2u);
  // Pending asks the scheduler, Listing reads the file; only the second proves that the delayed
  // write was stored.
  EXPECT_NE(Listing().find("title=b"), std::string::npos) << "and reached the file";
}

TEST_F(NotificationSchedulerTest, CancelAllEmptiesTheStoreOnDisk) {
  {
    SqliteNotificationScheduler scheduler(File(), clock_);
    (void)scheduler.ScheduleWithAppIcon(Request(900, "a"));
    (void)scheduler.ScheduleWithAppIcon(Request(1800, "b"));
  }
  SqliteNotificationScheduler reopened(File(), clock_);
  // Seen through a new scheduler, so the two rows came from disk and CancelAll has something
  // stored to remove.
  EXPECT_EQ(reopened.Pending().size(), 2u);
  reopened.CancelAll();
  EXPECT_TRUE(reopened.Pending().empty());
  EXPECT_EQ(Listing(), "");
}

TEST_F(NotificationSchedulerTest, KeepsUtf8TextsByteForByteAndListsEachOnOneLine) {
  // The title ends in multi-byte sequences, so cutting or converting it anywhere would show in the
  // comparison.
  const std::string title =
      "Mia challenges you for a run \xF0\x9F\x8F\x83\xE2\x80\x8D\xE2\x99\x82\xEF\xB8\x8F";
  {
    SqliteNotificationScheduler scheduler(File(), clock_);
    (void)scheduler.ScheduleWithAppIcon(
        {seconds{60}, title, "two\nlines\tand tab", kBlue, NotificationIcon::Heart});
    EXPECT_EQ(scheduler.Pending().at(0).title, title);
    EXPECT_EQ(scheduler.Pending().at(0).body, "two\nlines\tand tab");
  }
  // Only the listing flattens the body: newline and tab each become a space, because one row must
  // stay one line. The stored text was checked unchanged above.
  EXPECT_EQ(Listing(), "due=2026-12-23T12:01:00Z icon=heart title=" + title + " body=two lines and tab\n");
}

TEST_F(NotificationSchedulerTest, ListingWithoutAStoreShowsNothingAndCreatesNothing) {
  EXPECT_EQ(Listing(), "");
  // Opening a missing path with SQLite's defaults would create the file, so merely looking must
  // not go that way.
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(NotificationSchedulerTest, ListingADamagedStoreFailsWithCodeTwoAndLeavesIt) {
  // The unnamed stream is destroyed at the end of the statement, so the text is on disk before the
  // listing opens it.
  std::ofstream(File()) << "this is not a database, it is a text file long enough to have a header......";
  LogCapture log;
  EXPECT_EQ(Listing(2), "");
  EXPECT_EQ(log.lines().size(), 1u);
  // Listing is a reader: moving a damaged store out of the way is left to the scheduler, as the
  // next test shows.
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(NotificationSchedulerTest, ADamagedStoreIsSetAsideAndPlayGoesOnWithAFreshOne) {
  std::ofstream(File()) << "this is not a database, it is a text file long enough to have a header......";
  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);
  EXPECT_EQ(log.lines().size(), 1u);
  // The suffix is the clock's moment in compact form, which is why a fixed clock makes the name
  // predictable.
  EXPECT_TRUE(fs::exists(dir_ / "notifications.sqlite3.corrupt-20261223T120000Z"));
  EXPECT_TRUE(scheduler.persistent());
  (void)scheduler.ScheduleWithAppIcon(Request(900, "a"));
  EXPECT_EQ(Listing(), "due=2026-12-23T12:15:00Z icon=heart title=a body=body of 900\n");
}

TEST_F(NotificationSchedulerTest, ATableOfThatNameWithOtherColumnsIsSetAsideToo) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().string().c_str(), &raw), SQLITE_OK);
    // A sound database with the right table name but no due_utc or title column: the name alone
    // must not be enough to accept it.
    EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE notifications(id INTEGER PRIMARY KEY, text TEXT)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(fs::exists(dir_ / "notifications.sqlite3.corrupt-20261223T120000Z"));
  EXPECT_GT(scheduler.ScheduleWithAppIcon(Request(900, "a")), 0);
}

// Shapes another program or an older tool may leave: each is set aside with one line, and the fresh
// store shows a notification once, not once a frame.
TEST_F(NotificationSchedulerTest, EveryShapeButOursIsSetAsideAndShowingHappensOnce) {
  // These files all open as valid SQLite, so only a look at the schema can turn them down. The
  // first also holds a row already due by the time of delivery, and the trigger puts back a row as
  // soon as it is deleted; used as they are, such stores could show a notification again on later
  // frames.
  const struct {
    const char* label;
    const char* sql;
  } cases[] = {
      {"id that is not the row's key",
       "CREATE TABLE notifications(id TEXT PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, small_icon "
       "TEXT, "
       "color TEXT); INSERT INTO notifications VALUES('x', '2026-12-23T12:00:30Z', 't', 'b', 'heart', "
       "'#fff')"},
      {"no table of ours, another program's instead", "CREATE TABLE scores(name TEXT, points INTEGER)"},
      {"our table beside another program's",
       "CREATE TABLE notifications(id INTEGER PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, small_icon "
       "TEXT, color TEXT); CREATE TABLE scores(name TEXT)"},
      {"a trigger on our table",
       "CREATE TABLE notifications(id INTEGER PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, small_icon "
       "TEXT, color TEXT); CREATE TRIGGER keep AFTER DELETE ON notifications BEGIN "
       "INSERT INTO notifications VALUES(old.id, old.due_utc, old.title, old.body, old.small_icon, "
       "old.color); END"},
      {"a view in the file", "CREATE VIEW notifications AS SELECT 1 AS id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share the fixture's directory, so it is emptied to keep one case's set-aside file
    // from satisfying the check of the next.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(File().string().c_str(), &raw), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
    }
    LogCapture log;
    RecordingPresenter presenter;
    SqliteNotificationScheduler scheduler(File(), clock_, &presenter);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("set aside"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::exists(dir_ / "notifications.sqlite3.corrupt-20261223T120000Z"));
    EXPECT_TRUE(scheduler.persistent());
    (void)scheduler.ScheduleWithAppIcon(Request(30, "once"));
    // The request is due at 12:00:30 and the clock now stands at 12:01:00, so the first of the
    // five frames shows it and the other four must find it gone.
    clock_.Advance(seconds{60});
    for (int frame = 0; frame < 5; ++frame) scheduler.DeliverDue();
    // Back to noon for the next case, whose file is again expected under the 120000Z name.
    clock_.Set(kNoon);
    EXPECT_EQ(presenter.shown, std::vector<std::string>{"once"});
  }
}

TEST_F(NotificationSchedulerTest, AFifoIsRefusedWithOneLineAndNeverOpened) {
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);  // would hang here if it opened the FIFO
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("not a regular file"), std::string::npos) << log.lines()[0];
  EXPECT_FALSE(scheduler.persistent());
  // Memory takes over and still hands out a valid id, so callers need not know that there is no
  // file.
  EXPECT_GT(scheduler.ScheduleWithAppIcon(Request(60, "kept in memory")), 0);
  // The listing has no memory to fall back on and reports the FIFO as unreadable, also without
  // waiting for a writer.
  EXPECT_EQ(Listing(2), "");
}

TEST_F(NotificationSchedulerTest, TheRightTableOverDamagedPagesIsSetAsideToo) {
  // A store with enough rows for several pages, then one page of its table overwritten.
  {
    SqliteNotificationScheduler first(File(), clock_);
    for (int i = 0; i < 400; ++i)
      ASSERT_GT(first.ScheduleWithAppIcon(Request(900 + i, std::string(60, 'x'))), 0);
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(File().string().c_str(), &raw), SQLITE_OK);
    // Moves what is still in the write-ahead log into the main file and drops the log. Otherwise
    // the damage done below might be hidden by good copies of the pages.
    sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE", nullptr, nullptr,
                 nullptr);
    sqlite3_close(raw);
  }
  std::string bytes;
  {
    std::ifstream in(File(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 12288u);
  // Overwrites bytes 8192 to 12287, the third page when pages are 4096 bytes. The header and the
  // schema at the start of the file stay intact, so a check of the table's shape alone would
  // accept this store.
  for (std::size_t i = 8192; i < 12288; ++i) bytes[i] = static_cast<char>(0xa5);
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;

  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("set aside"), std::string::npos) << log.lines()[0];
  EXPECT_TRUE(fs::exists(dir_ / "notifications.sqlite3.corrupt-20261223T120000Z"));
  EXPECT_GT(scheduler.ScheduleWithAppIcon(Request(900, "a")), 0);
  EXPECT_EQ(scheduler.Pending().size(), 1u) << "what is scheduled after is found again";
}

TEST_F(NotificationSchedulerTest, AHeaderAskingForANewerWriterIsSetAsideNotKeptReadOnly) {
  // SQLite opens such a file read-only: every notification scheduled after would silently be lost.
  { SqliteNotificationScheduler first(File(), clock_); }
  std::string bytes;
  {
    std::ifstream in(File(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // An SQLite file begins with a 100-byte header, and the byte changed next lies inside it.
  ASSERT_GT(bytes.size(), 100u);
  bytes[18] = 0x20;  // the file format's write version
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes;

  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("newer SQLite writer"), std::string::npos) << log.lines()[0];
  EXPECT_TRUE(fs::exists(dir_ / "notifications.sqlite3.corrupt-20261223T120000Z"));
  EXPECT_TRUE(scheduler.persistent());
  const std::int64_t id = scheduler.ScheduleWithAppIcon(Request(900, "a"));
  ASSERT_EQ(scheduler.Pending().size(), 1u);
  // Comparing the ids shows that the row found is the one just written, not something read from
  // the old file.
  EXPECT_EQ(scheduler.Pending()[0].id, id) << "what is scheduled after is kept";
}

TEST_F(NotificationSchedulerTest, AStoreThatCannotBeWrittenLeavesTheSeriesInMemory) {
  // Unlike a damaged file, this is not replaced: the scheduler reports it once and works from
  // memory.
  fs::create_directories(File());  // a directory where the file should be
  LogCapture log;
  SqliteNotificationScheduler scheduler(File(), clock_);
  EXPECT_FALSE(scheduler.persistent());
  EXPECT_EQ(log.lines().size(), 1u);
  (void)scheduler.ScheduleWithAppIcon(Request(900, "a"));
  EXPECT_EQ(scheduler.Pending().size(), 1u);
  scheduler.CancelAll();
  EXPECT_TRUE(scheduler.Pending().empty());
}

TEST_F(NotificationSchedulerTest, AnEmptyPathKeepsTheSeriesInMemoryWithoutAWord) {
  LogCapture log;
  // Here memory is what the caller asked for, so there is nothing to log, in contrast to the
  // directory in the test before.
  SqliteNotificationScheduler scheduler({}, clock_);
  (void)scheduler.ScheduleWithAppIcon(Request(900, "a"));
  EXPECT_EQ(scheduler.Pending().size(), 1u);
  EXPECT_FALSE(scheduler.persistent());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NotificationSchedulerTest, ShowsAndRemovesOnlyWhatComesDueWhileTheGameRuns) {
  {
    // Left by an earlier run: due an hour after noon, before the next run opens the store.
    SqliteNotificationScheduler earlier(File(), clock_);
    (void)earlier.ScheduleWithAppIcon(Request(3600, "missed"));
  }
  // The store is opened at 14:00, an hour after "missed" fell due at 13:00.
  clock_.Set(kNoon + hours{2});
  RecordingPresenter presenter;
  SqliteNotificationScheduler scheduler(File(), clock_, &presenter);
  (void)scheduler.ScheduleWithAppIcon(Request(120, "second"));
  (void)scheduler.ScheduleWithAppIcon(Request(60, "first"));
  // Nothing scheduled in this run is due yet, and the missed row must not be shown late either.
  scheduler.DeliverDue();
  EXPECT_TRUE(presenter.shown.empty());

  // Now exactly at the due moment of "first", which already counts as due.
  clock_.Advance(seconds{60});
  scheduler.DeliverDue();
  EXPECT_EQ(presenter.shown, std::vector<std::string>{"first"});
  clock_.Advance(seconds{600});
  scheduler.DeliverDue();
  // The repeated call finds "second" already removed; without the removal it would be shown again.
  scheduler.DeliverDue();
  EXPECT_EQ(presenter.shown, (std::vector<std::string>{"first", "second"}));
  const std::vector<PendingNotification> rows = scheduler.Pending();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "missed") << "a notification due while the game was closed could not be shown";
}

TEST_F(NotificationSchedulerTest, WithNoPresenterNothingIsShownAndTheSeriesStaysPending) {
  SqliteNotificationScheduler scheduler(File(), clock_);
  (void)scheduler.ScheduleWithAppIcon(Request(60, "a"));
  // Long past due, yet the row stays. Removal goes with handing a row to a presenter, and here
  // there is none.
  clock_.Advance(hours{1});
  scheduler.DeliverDue();
  EXPECT_EQ(scheduler.Pending().size(), 1u);
}

TEST(NotificationColorText, RoundsEachChannelToTheNearestByte) {
  EXPECT_EQ(ColorText({0.0f, 0.6f, 1.0f, 1.0f}), "#0099ffff");
  // Values outside 0 to 1 are clamped before scaling, -1 to 00 and 2 to ff, and 0.5 * 255 = 127.5
  // rounds up to 128 = 0x80.
  EXPECT_EQ(ColorText({-1.0f, 0.5f, 2.0f, 0.0f}), "#0080ff00");
}

}  // namespace
}  // namespace crumble
