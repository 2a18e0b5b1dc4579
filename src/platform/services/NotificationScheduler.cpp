// Index
//   [SECTION] SQLite helpers
//   [SECTION] Opening the store
//   [SECTION] Scheduling and cancelling
//   [SECTION] Delivery while the game runs
//   [SECTION] Listing

#include "platform/services/NotificationScheduler.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <system_error>
#include <utility>

#include "platform/engine/Log.h"

namespace crumble {

void NotificationDbCloser::operator()(sqlite3* db) const noexcept {
  sqlite3_close_v2(db);
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// -----------------------------------------------------------------------------------------------------
// [SECTION] SQLite helpers
// -----------------------------------------------------------------------------------------------------

using Db = std::unique_ptr<sqlite3, NotificationDbCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, "
    "small_icon TEXT, color TEXT)";
// Preparing this proves the table has every column we read and write.
constexpr const char* kCheckColumns =
    "SELECT id, due_utc, title, body, small_icon, color FROM notifications LIMIT 0";
constexpr const char* kSelectPending =
    "SELECT id, due_utc, title, body, small_icon, color FROM notifications ORDER BY due_utc, id";

Statement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  return Statement(raw);
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

// SQLITE_OK, or the code of the first failure.
int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Every row of the table, soonest first; SQLITE_OK (or SQLITE_DONE) in `code` when all were read.
std::vector<PendingNotification> ReadAll(sqlite3* db, int& code) {
  std::vector<PendingNotification> rows;
  const Statement statement = Prepare(db, kSelectPending);
  if (!statement) {
    code = sqlite3_errcode(db);
    return rows;
  }
  while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
    rows.push_back({sqlite3_column_int64(statement.get(), 0), ColumnText(statement.get(), 1),
                    ColumnText(statement.get(), 2), ColumnText(statement.get(), 3),
                    ColumnText(statement.get(), 4), ColumnText(statement.get(), 5)});
  }
  if (code == SQLITE_DONE) code = SQLITE_OK;
  return rows;
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Opening the store
// -----------------------------------------------------------------------------------------------------

enum class OpenResult : std::uint8_t { Ready, NotThisStore, Unusable };

struct Opened {
  Db db;
  OpenResult result = OpenResult::Unusable;
  std::string message;
};

Opened OpenStore(const std::string& path) {
  Opened o;
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  o.db.reset(raw);  // sqlite hands back a handle to close even when the open failed
  if (code != SQLITE_OK) {
    o.message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code);
    o.db.reset();
    return o;
  }
  int step = Exec(raw, kCreateTable);
  if (step == SQLITE_OK) step = Prepare(raw, kCheckColumns) ? SQLITE_OK : sqlite3_errcode(raw);
  if (step == SQLITE_OK) {
    // The right schema over damaged pages would lose what is scheduled later: check the pages too.
    sqlite3_stmt* check = nullptr;
    std::string verdict = "ok";
    if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(check, 0);
      verdict = text ? reinterpret_cast<const char*>(text) : "";
    } else {
      verdict = sqlite3_errmsg(raw);
    }
    sqlite3_finalize(check);
    if (verdict == "ok") {
      o.result = OpenResult::Ready;
      return o;
    }
    o.message = "integrity check failed: " + verdict;
    o.result = OpenResult::NotThisStore;
    o.db.reset();
    return o;
  }
  o.message = sqlite3_errmsg(raw);
  // A damaged file, another program's database, or our table with other columns: set it aside.
  // Anything else (read-only file, full disk) is not the file's fault and is kept as it is.
  const int primary = step & 0xff;
  const bool notThisStore = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
  o.result = notThisStore ? OpenResult::NotThisStore : OpenResult::Unusable;
  o.db.reset();
  return o;
}

Db OpenInMemory() {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  Exec(raw, kCreateTable);
  return db;
}

}  // namespace

std::string_view IconName(NotificationIcon icon) noexcept {
  return icon == NotificationIcon::Skull ? "skull" : "heart";
}

std::string ColorText(NotificationColor color) {
  const auto channel = [](float v) {
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(color.r), channel(color.g), channel(color.b),
                channel(color.a));
  return text;
}

fs::path NotificationsFile(const fs::path& saveDir) {
  return saveDir / "notifications.sqlite3";
}

SqliteNotificationScheduler::SqliteNotificationScheduler(const fs::path& file, const Clock& clock,
                                                         NotificationPresenter* presenter)
    : clock_(clock), presenter_(presenter), openedAt_(floor<seconds>(clock.UtcNow())) {
  if (file.empty()) {
    db_ = OpenInMemory();
    return;
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  Opened o = OpenStore(file.string());
  if (o.result == OpenResult::NotThisStore) {
    fs::path aside = file;
    aside += ".corrupt-" + FormatUtcCompact(clock.UtcNow());
    fs::rename(file, aside, ec);
    if (!ec) {
      Warn("notifications: " + file.string() + " is not a notification store (" + o.message +
          "); set aside as " + aside.string() + ", starting an empty one");
      o = OpenStore(file.string());
    } else {
      o.message += "; could not set it aside: " + ec.message();
      o.result = OpenResult::Unusable;
    }
  }
  if (o.result == OpenResult::Ready) {
    db_ = std::move(o.db);
    persistent_ = true;
  } else {
    Warn("notifications: cannot use " + file.string() + " (" + o.message +
        "); pending notifications are kept in memory for this run");
    db_ = OpenInMemory();
  }
  RefreshNextDue();
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Scheduling and cancelling
// -----------------------------------------------------------------------------------------------------

void SqliteNotificationScheduler::CancelAll() {
  if (Exec(db_.get(), "DELETE FROM notifications") != SQLITE_OK)
    Warn(std::string("notifications: cancelling failed: ") + sqlite3_errmsg(db_.get()));
  nextDue_.reset();
}

std::int64_t SqliteNotificationScheduler::ScheduleWithAppIcon(const NotificationRequest& request) {
  const UtcTime due = floor<seconds>(clock_.UtcNow()) + std::max(request.delay, seconds{0});
  const Statement statement = Prepare(
      db_.get(), "INSERT INTO notifications(due_utc, title, body, small_icon, color) VALUES(?, ?, ?, ?, ?)");
  if (statement) {
    BindText(statement.get(), 1, FormatUtc(due));
    BindText(statement.get(), 2, request.title);
    BindText(statement.get(), 3, request.body);
    BindText(statement.get(), 4, IconName(request.smallIcon));
    BindText(statement.get(), 5, ColorText(request.smallIconColor));
  }
  if (!statement || sqlite3_step(statement.get()) != SQLITE_DONE) {
    Warn(std::string("notifications: scheduling failed: ") + sqlite3_errmsg(db_.get()));
    return 0;
  }
  if (!nextDue_ || due < *nextDue_) nextDue_ = due;
  return sqlite3_last_insert_rowid(db_.get());
}

std::vector<PendingNotification> SqliteNotificationScheduler::Pending() const {
  int code = SQLITE_OK;
  std::vector<PendingNotification> rows = ReadAll(db_.get(), code);
  if (code != SQLITE_OK) Warn(std::string("notifications: reading failed: ") + sqlite3_errmsg(db_.get()));
  return rows;
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Delivery while the game runs
// -----------------------------------------------------------------------------------------------------

void SqliteNotificationScheduler::RefreshNextDue() {
  nextDue_.reset();
  for (const PendingNotification& p : Pending()) {
    const std::optional<UtcTime> due = ParseUtc(p.dueUtc);
    if (due && *due >= openedAt_ && (!nextDue_ || *due < *nextDue_)) nextDue_ = due;
  }
}

void SqliteNotificationScheduler::DeliverDue() {
  if (!presenter_ || !nextDue_) return;
  const UtcTime now = clock_.UtcNow();
  if (now < *nextDue_) return;
  const Statement remove = Prepare(db_.get(), "DELETE FROM notifications WHERE id = ?");
  for (const PendingNotification& p : Pending()) {
    const std::optional<UtcTime> due = ParseUtc(p.dueUtc);
    if (!due || *due < openedAt_ || *due > now) continue;
    presenter_->Show(p);
    if (remove) {
      sqlite3_reset(remove.get());
      sqlite3_bind_int64(remove.get(), 1, p.id);
      sqlite3_step(remove.get());
    }
  }
  RefreshNextDue();
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Listing
// -----------------------------------------------------------------------------------------------------

namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

}  // namespace

int ListNotifications(const fs::path& saveDir, std::ostream& out) {
  const fs::path file = NotificationsFile(saveDir);
  std::error_code ec;
  if (!fs::exists(file, ec)) return 0;
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const Db db(raw);
  int readCode = code;
  std::vector<PendingNotification> rows;
  if (code == SQLITE_OK) rows = ReadAll(raw, readCode);
  if (readCode != SQLITE_OK) {
    Warn("notifications: cannot read " + file.string() + " (" +
        (raw ? std::string(sqlite3_errmsg(raw)) : std::string(sqlite3_errstr(code))) + ")");
    return 2;
  }
  for (const PendingNotification& p : rows)
    out << "due=" << OneLine(p.dueUtc) << " icon=" << OneLine(p.smallIcon) << " title=" << OneLine(p.title)
        << " body=" << OneLine(p.body) << '\n';
  return 0;
}

}  // namespace crumble
