// Index
//   [SECTION] SQLite helpers
//   [SECTION] Opening the store
//   [SECTION] Scheduling and cancelling
//   [SECTION] Delivery while the game runs
//   [SECTION] Listing

#include "platform/services/NotificationScheduler.h"

#include <sqlite3.h>
#include <unistd.h>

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

// A name from the file for a log line: control bytes as '?', cut at 80 bytes.
std::string OneLineName(std::string text) {
  if (text.size() > 80) text = text.substr(0, 80) + "...";
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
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
  // Soonest first by the moment each row names, whatever the file stores it as (another writer may
  // have left a blob or another spelling that SQLite orders apart); rows naming no moment go last.
  std::vector<std::pair<std::optional<UtcTime>, PendingNotification>> keyed;
  keyed.reserve(rows.size());
  for (PendingNotification& row : rows) keyed.emplace_back(ParseUtc(row.dueUtc), std::move(row));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
    return a.first && *a.first < *b.first;
  });
  rows.clear();
  for (auto& entry : keyed) rows.push_back(std::move(entry.second));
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

// The one shape this store writes, as "name TYPE [PRIMARY KEY]" words in column order.
constexpr std::string_view kColumns =
    "id INTEGER PRIMARY KEY, due_utc TEXT, title TEXT, body TEXT, small_icon TEXT, color TEXT";

// Empty when the file holds nothing but (at most) our table in its one shape; else what is wrong.
// An id that is not the row's own key would make a shown notification impossible to remove, and
// another program's tables, views or triggers are not ours to keep writing beside.
std::string WrongShape(sqlite3* db) {
  std::string wrong;
  bool table = false;
  const Statement objects = Prepare(
      db, "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
  if (!objects) return sqlite3_errmsg(db);
  int code;
  while ((code = sqlite3_step(objects.get())) == SQLITE_ROW) {
    const std::string type = ColumnText(objects.get(), 0), name = ColumnText(objects.get(), 1);
    if (type == "table" && name == "notifications") {
      table = true;
    } else if (wrong.empty()) {
      wrong = "it holds the " + type + " \"" + OneLineName(name) + "\", which this game never makes";
    }
  }
  if (code != SQLITE_DONE) return sqlite3_errmsg(db);
  if (!wrong.empty() || !table) return wrong;
  std::string columns;
  const Statement info =
      Prepare(db, "SELECT name, upper(type), pk FROM pragma_table_info('notifications') ORDER BY cid");
  if (!info) return sqlite3_errmsg(db);
  while ((code = sqlite3_step(info.get())) == SQLITE_ROW) {
    if (!columns.empty()) columns += ", ";
    columns += ColumnText(info.get(), 0);
    if (const std::string type = ColumnText(info.get(), 1); !type.empty()) columns += " " + type;
    if (sqlite3_column_int(info.get(), 2) != 0) columns += " PRIMARY KEY";
  }
  if (code != SQLITE_DONE) return sqlite3_errmsg(db);
  // INTEGER PRIMARY KEY makes id the row's own key only when declared so, not as a DESC key.
  if (columns != kColumns)
    return "the table has columns (" + OneLineName(columns) + "), not (" + std::string(kColumns) + ")";
  return {};
}

// How long one connection waits for another's write before it gives up on the file.
constexpr int kBusyWaitMs = 2000;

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
  // A listing run from the shell may be reading at the moment the game writes: wait for it.
  sqlite3_busy_timeout(raw, kBusyWaitMs);
  // Read before anything is written, so a file set aside is set aside as it was.
  int step = SQLITE_OK;
  std::string shapeError;
  {
    const Statement probe = Prepare(raw, "SELECT count(*) FROM sqlite_schema");
    if (!probe || sqlite3_step(probe.get()) != SQLITE_ROW) step = sqlite3_errcode(raw);
  }
  if (step == SQLITE_OK && sqlite3_db_readonly(raw, "main") == 1) {
    // SQLite opens a file read-only when the system refuses writes (kept: not the file's fault), or
    // when its header asks for a newer writer than any this game is: that file is not one it made.
    o.message = "it cannot be written";
    if (::access(path.c_str(), W_OK) == 0) {
      o.message += ": its header asks for a newer SQLite writer";
      o.result = OpenResult::NotThisStore;
    }
    o.db.reset();
    return o;
  }
  if (step == SQLITE_OK) shapeError = WrongShape(raw);
  if (step == SQLITE_OK && !shapeError.empty()) {
    o.message = shapeError;
    o.result = OpenResult::NotThisStore;
    o.db.reset();
    return o;
  }
  if (step == SQLITE_OK) step = Exec(raw, kCreateTable);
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
  // A FIFO or a device under the name would hang or feed SQLite something else: refused, not opened.
  if (const fs::file_status status = fs::status(file, ec);
      fs::exists(status) && !fs::is_regular_file(status)) {
    Log("notifications: " + file.string() +
        " is not a regular file; pending notifications are kept in memory for this run");
    db_ = OpenInMemory();
    return;
  }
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
  // A week after a clock late in year 9999 is past what the text can hold: due at its last moment.
  const UtcTime now = std::min<UtcTime>(floor<seconds>(clock_.UtcNow()), kLatestUtc);
  const seconds delay =
      std::min(std::max(request.delay, seconds{0}), duration_cast<seconds>(kLatestUtc - now));
  const UtcTime due = now + delay;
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
    if (std::find(shown_.begin(), shown_.end(), p.id) != shown_.end()) continue;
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
    if (std::find(shown_.begin(), shown_.end(), p.id) != shown_.end()) continue;
    presenter_->Show(p);
    bool removed = false;
    if (remove) {
      sqlite3_reset(remove.get());
      sqlite3_bind_int64(remove.get(), 1, p.id);
      removed = sqlite3_step(remove.get()) == SQLITE_DONE && sqlite3_changes(db_.get()) == 1;
    }
    // One the file would not let go of is still shown once only.
    if (!removed) shown_.push_back(p.id);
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
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) return 0;
  if (!fs::is_regular_file(status)) {
    Log("notifications: " + file.string() + " is not a regular file");
    return 2;
  }
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const Db db(raw);
  int readCode = code;
  std::vector<PendingNotification> rows;
  // The game may be writing its series right now: a listing waits its turn rather than failing.
  if (code == SQLITE_OK) sqlite3_busy_timeout(raw, kBusyWaitMs);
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
