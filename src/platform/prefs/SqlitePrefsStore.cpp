// Index
//   [SECTION] SQLite helpers
//   [SECTION] Checking a file: is it this store?
//   [SECTION] Setting a damaged file aside
//   [SECTION] Open
//   [SECTION] Reads and writes

#include "platform/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"

namespace crumble {

void SqliteDbCloser::operator()(sqlite3* db) const noexcept {
  sqlite3_close_v2(db);
}
void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
  sqlite3_finalize(statement);
}

namespace {

namespace fs = std::filesystem;

// -----------------------------------------------------------------------------------------------------
// [SECTION] SQLite helpers
// -----------------------------------------------------------------------------------------------------

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)";

struct SqlOutcome {
  int code = SQLITE_OK;  // SQLITE_OK when every row was read
  std::string message;   // SQLite's words for a failure
};

// Runs one statement, calling onRow(statement) for each row it yields.
template <typename OnRow>
SqlOutcome ForEachRow(sqlite3* db, std::string_view sql, OnRow&& onRow) {
  sqlite3_stmt* raw = nullptr;
  int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  const SqliteStatement statement(raw);
  if (code == SQLITE_OK) {
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) onRow(raw);
    if (code == SQLITE_DONE) return {};
  }
  return {code, sqlite3_errmsg(db)};
}

SqlOutcome Execute(sqlite3* db, std::string_view sql) {
  return ForEachRow(db, sql, [](sqlite3_stmt*) {});
}

// A column's bytes as stored, embedded NULs included. Valid until the statement steps again.
std::string_view ColumnBytes(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);  // after column_text: the UTF-8 size
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

// Binds bytes as TEXT with their length; the caller keeps them alive until the statement is reset.
int BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  // A null pointer would bind SQL NULL, and an empty string_view may carry one.
  const char* data = bytes.data() != nullptr ? bytes.data() : "";
  return sqlite3_bind_text64(statement, index, data, bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// SQLite's verdict that the bytes themselves are wrong, as opposed to the file being unreachable.
bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsUtcStamp(std::string_view stamp) {
  if (stamp.size() != 16 || stamp[8] != 'T' || stamp[15] != 'Z') return false;
  for (std::size_t i = 0; i < 15; ++i) {
    if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
  }
  return true;
}

// A key for a log line: printable ASCII as is, anything else escaped, long keys cut.
std::string Printable(std::string_view bytes) {
  return QuoteForLog(bytes, 64);
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Checking a file: is it this store?
// -----------------------------------------------------------------------------------------------------

enum class FileState : std::uint8_t {
  kReady,     // this store, loaded, in WAL mode
  kDamaged,   // readable place, but the bytes are not this store: set it aside
  kUnusable,  // cannot be opened or written here (permissions, locks, I/O): give up, change nothing
};

struct CheckedFile {
  FileState state = FileState::kUnusable;
  std::string reason;  // why not kReady
  SqliteDb db;
  MemoryPrefsStore values;
  int ignoredRows = 0;  // rows whose key or value is of a kind this store never writes
};

// Why a step of the check found the file not ready.
struct Verdict {
  FileState state;
  std::string reason;
};
using Problem = std::optional<Verdict>;  // a step's verdict; none when the step passed

Verdict Damaged(std::string reason) {
  return {FileState::kDamaged, std::move(reason)};
}
Verdict Unusable(std::string reason) {
  return {FileState::kUnusable, std::move(reason)};
}

// What a failed statement says about the file: damage, a full disk, a lock, or another failure while
// `doing` (open, read, write) it. db may be null when the open itself failed.
Verdict SqlVerdict(const SqlOutcome& outcome, sqlite3* db, const fs::path& path, std::string_view doing) {
  if (IsDamage(outcome.code)) return Damaged(outcome.message);
  const int primary = outcome.code & 0xff;
  // A header whose schema format this SQLite does not know is a file we cannot have written.
  if (primary == SQLITE_ERROR && outcome.message.find("unsupported file format") != std::string::npos)
    return Damaged(outcome.message);
  if (primary == SQLITE_FULL || (db != nullptr && sqlite3_system_errno(db) == ENOSPC))
    return Unusable("no space left on the disk that holds " + path.string());
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return Unusable(path.string() + " is in use by another program");
  return Unusable("cannot " + std::string(doing) + " " + path.string() + ": " + outcome.message);
}

// Opens the file for reading and writing, with checkpoints on close held off: closing a WAL database
// checkpoints it into the main file, and a file about to be set aside must not be rewritten that way.
// SwitchToWal turns them back on once the file has proved to be ours.
Problem OpenFile(const fs::path& path, SqliteDb& db) {
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db.reset(raw);  // even a failed open allocates a handle that must be closed
  if (code != SQLITE_OK)
    return SqlVerdict({code, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code)}, raw, path, "open");
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(raw, 1000);
  // SQLite quietly falls back to read-only for a write-protected file; every later write would fail.
  if (sqlite3_db_readonly(raw, "main") == 1) return Unusable(path.string() + " is read-only");
  return {};
}

// SQLite's own check of every page, and of the header's write version.
Problem CheckIntegrity(sqlite3* db, const fs::path& path) {
  std::string integrity;
  const SqlOutcome outcome = ForEachRow(db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) {
    if (integrity.empty()) integrity = ColumnBytes(row, 0);
  });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "read");
  if (integrity != "ok") return Damaged("integrity check failed: " + integrity);
  // The header is read at the first access: a write version this SQLite does not know opens the
  // file read-only although the file itself may be written. That is a header we did not write.
  if (sqlite3_db_readonly(db, "main") == 1 && ::access(path.c_str(), W_OK) == 0)
    return Damaged("the file's header names a write version this game cannot write");
  return {};
}

// The file's objects: nothing at all (a new file), or a prefs table with no trigger or view beside it.
// hasTable says which.
Problem CheckObjects(sqlite3* db, const fs::path& path, bool& hasTable) {
  // Object names are case-insensitive: a "PREFS" index would block the table just as well.
  std::string kind;
  int otherTables = 0;
  std::string extra;  // a trigger or a view: it would change what a write does, or hide the table
  const SqlOutcome outcome = ForEachRow(db,
                                        "SELECT type, name = 'prefs' COLLATE NOCASE FROM sqlite_schema "
                                        "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                        [&](sqlite3_stmt* row) {
                                          const std::string_view type = ColumnBytes(row, 0);
                                          if (sqlite3_column_int(row, 1) != 0) {
                                            kind = type;
                                          } else if (type == "table") {
                                            ++otherTables;
                                          } else if (type == "trigger" || type == "view") {
                                            extra = type;
                                          }
                                        });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "read");
  if (kind.empty() && otherTables > 0)
    return Damaged("no prefs table, but other tables: not a preference file");
  if (!kind.empty() && kind != "table") return Damaged("prefs is a " + kind + ", not a table");
  if (!extra.empty()) return Damaged("it holds a " + extra + ", which this game never makes");
  hasTable = kind == "table";
  return {};
}

// The prefs table's columns and key collation are the ones this store makes.
Problem CheckTable(sqlite3* db, const fs::path& path) {
  // The column list as "name type pk" words, compared in one piece for a clear message.
  std::string columns;
  SqlOutcome outcome =
      ForEachRow(db, "SELECT name, upper(type), pk FROM pragma_table_info('prefs') ORDER BY cid",
                 [&](sqlite3_stmt* row) {
                   if (!columns.empty()) columns += ", ";
                   columns += ColumnBytes(row, 0);
                   if (const std::string_view type = ColumnBytes(row, 1); !type.empty()) {
                     columns += ' ';
                     columns += type;
                   }
                   if (sqlite3_column_int(row, 2) != 0) columns += " PRIMARY KEY";
                 });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "read");
  if (columns != "key TEXT PRIMARY KEY, value")
    return Damaged("prefs table has columns (" + columns + "), not (key TEXT PRIMARY KEY, value)");
  // Another collation would make distinct byte strings one key (NOCASE: "money" and "Money").
  std::string collation;
  outcome = ForEachRow(db,
                       "SELECT x.coll FROM pragma_index_list('prefs') AS l, pragma_index_xinfo(l.name) AS x "
                       "WHERE l.origin = 'pk' AND x.key = 1",
                       [&](sqlite3_stmt* row) { collation = ColumnBytes(row, 0); });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "read");
  if (collation != "BINARY")
    return Damaged("prefs keys compare by " + (collation.empty() ? "?" : collation) + ", not byte for byte");
  return {};
}

// Every row this store could have written, into file.values; the others are counted in file.ignoredRows.
Problem LoadRows(CheckedFile& file, const fs::path& path) {
  sqlite3* db = file.db.get();
  const SqlOutcome outcome = ForEachRow(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
      ++file.ignoredRows;
      return;
    }
    const std::string_view key = ColumnBytes(row, 0);
    switch (sqlite3_column_type(row, 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(row, 1);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
          ++file.ignoredRows;
        } else {
          file.values.SetInt(key, static_cast<int>(value));
        }
        break;
      }
      case SQLITE_TEXT:
        file.values.SetString(key, ColumnBytes(row, 1));
        break;
      default:  // REAL, BLOB, NULL: written by something else
        ++file.ignoredRows;
        break;
    }
  });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "read");
  return {};
}

// The first writes, once the file is known to be ours: the write-ahead log, the table of a new file,
// and checkpoints on close again.
Problem SwitchToWal(sqlite3* db, const fs::path& path) {
  std::string mode;
  SqlOutcome outcome =
      ForEachRow(db, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = ColumnBytes(row, 0); });
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "write");
  if (mode != "wal")
    return Unusable("cannot keep a write-ahead log beside " + path.string() + " (journal " + mode + ")");
  outcome = Execute(db, "PRAGMA synchronous = NORMAL");
  if (outcome.code == SQLITE_OK) outcome = Execute(db, kCreateTable);
  if (outcome.code != SQLITE_OK) return SqlVerdict(outcome, db, path, "write");
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

// Reads the schema and the rows without writing, so that a file found damaged is set aside exactly as
// it was; only then switches the journal to WAL. The handle stays in the result whatever the verdict.
CheckedFile OpenAndCheck(const fs::path& path) {
  CheckedFile file;
  bool hasTable = false;
  Problem problem = OpenFile(path, file.db);
  if (!problem) problem = CheckIntegrity(file.db.get(), path);
  if (!problem) problem = CheckObjects(file.db.get(), path, hasTable);
  if (!problem && hasTable) problem = CheckTable(file.db.get(), path);
  if (!problem && hasTable) problem = LoadRows(file, path);
  if (!problem) problem = SwitchToWal(file.db.get(), path);
  if (problem) {
    file.state = problem->state;
    file.reason = std::move(problem->reason);
  } else {
    file.state = FileState::kReady;
  }
  return file;
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Setting a damaged file aside
// -----------------------------------------------------------------------------------------------------

// The files SQLite keeps beside a database, named after it: moved with it so that a stale log is never
// replayed into the fresh file, and so that the set-aside copy opens with its own log.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

bool AnyExists(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return true;
  for (const std::string_view companion : kCompanions) {
    if (fs::exists(fs::symlink_status(WithSuffix(path, companion), ec))) return true;
  }
  return false;
}

// rename(2) that refuses to replace an existing target. Returns 0 or an errno value.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: a hard link refuses an existing target as well.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) return errno;
  return 0;
}

struct SetAsideOutcome {
  fs::path newPath;   // empty on failure
  std::string error;  // on failure
};

SetAsideOutcome SetAside(const fs::path& path, std::string_view utcStamp) {
  const std::string base = path.filename().string() + ".corrupt-" + std::string(utcStamp);
  constexpr int kMaxAttempts = 1000;
  for (int n = 0; n < kMaxAttempts; ++n) {
    const fs::path target = path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
    if (AnyExists(target)) continue;
    if (const int error = RenameNoReplace(path, target); error != 0) {
      if (error == EEXIST) continue;  // appeared since the check
      return {{}, "cannot rename the damaged " + path.string() + ": " + std::strerror(error)};
    }
    for (const std::string_view companion : kCompanions) {
      const fs::path from = WithSuffix(path, companion);
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(from, ec))) continue;
      if (const int error = RenameNoReplace(from, WithSuffix(target, companion)); error != 0) {
        return {{},
                "moved the damaged " + path.string() + " to " + target.string() + " but cannot move " +
                    from.string() + ": " + std::strerror(error)};
      }
    }
    return {target, {}};
  }
  return {{}, "cannot find a free name to set the damaged " + path.string() + " aside"};
}

}  // namespace

// -----------------------------------------------------------------------------------------------------
// [SECTION] Open
// -----------------------------------------------------------------------------------------------------

SqlitePrefsOpenResult SqlitePrefsStore::Open(const std::filesystem::path& saveDir,
                                             std::string_view utcStamp) {
  CRUMBLE_ASSERT(IsUtcStamp(utcStamp),
                 "pass the current UTC time as yyyymmddThhmmssZ, e.g. 20261223T130000Z");
  SqlitePrefsOpenResult result;
  const auto failed = [&](std::string error) {
    result.store.reset();
    result.error = std::move(error);
    return std::move(result);
  };

  std::error_code ec;
  const fs::file_status dirStatus = fs::status(saveDir, ec);
  if (fs::exists(dirStatus) && !fs::is_directory(dirStatus)) {
    return failed("the save directory " + saveDir.string() + " is not a directory");
  }
  if (!fs::exists(dirStatus)) {
    fs::create_directories(saveDir, ec);
    if (ec) return failed("cannot create the save directory " + saveDir.string() + ": " + ec.message());
  }
  if (::access(saveDir.c_str(), W_OK | X_OK) != 0) {
    return failed("cannot write to the save directory " + saveDir.string() + ": " + std::strerror(errno));
  }

  const fs::path path = saveDir / kFileName;
  const fs::file_status fileStatus = fs::status(path, ec);
  if (fs::exists(fileStatus) && !fs::is_regular_file(fileStatus)) {
    return failed(path.string() + " is not a regular file");
  }

  std::string lockError;
  std::optional<SaveDirLock> lock = SaveDirLock::Take(saveDir, lockError);
  if (!lock) {
    if (lockError.find("No space left") != std::string::npos)
      lockError = "no space left on the disk that holds the save directory " + saveDir.string();
    return failed(std::move(lockError));
  }

  CheckedFile file = OpenAndCheck(path);
  if (file.state == FileState::kDamaged) {
    file.db.reset();  // unlocks the file before it moves
    SetAsideOutcome moved = SetAside(path, utcStamp);
    if (moved.newPath.empty()) return failed(std::move(moved.error));
    Warn("prefs: " + path.string() + " is not a readable preference file (" + file.reason +
         "); moved it to " + moved.newPath.string() + " and started with empty preferences");
    result.setAsideAs = std::move(moved.newPath);
    file = OpenAndCheck(path);
  }
  if (file.state != FileState::kReady) return failed(std::move(file.reason));
  if (file.ignoredRows > 0) {
    Warn("prefs: ignored " + std::to_string(file.ignoredRows) + " entries of " + path.string() +
         " that hold neither a 32-bit integer nor text under a text key");
  }

  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(
      path, std::move(file.db), std::move(file.values), std::move(*lock), std::string(utcStamp)));
  if (std::string error = store->PrepareWrites(); !error.empty()) return failed(std::move(error));
  result.store = std::move(store);
  return result;
}

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path path, SqliteDb db, MemoryPrefsStore values,
                                   SaveDirLock lock, std::string stamp)
    : path_(std::move(path)),
      values_(std::move(values)),
      lock_(std::move(lock)),
      stamp_(std::move(stamp)),
      db_(std::move(db)) {}

SqlitePrefsStore::~SqlitePrefsStore() = default;

std::string SqlitePrefsStore::PrepareWrites() {
  const std::pair<SqliteStatement*, std::string_view> statements[] = {
      {&upsert_,
       "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&deleteKey_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
  };
  for (const auto& [statement, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (code != SQLITE_OK)
      return "cannot prepare writes to " + path_.string() + ": " + sqlite3_errmsg(db_.get());
  }
  return {};
}

// -----------------------------------------------------------------------------------------------------
// [SECTION] Reads and writes
// -----------------------------------------------------------------------------------------------------

int SqlitePrefsStore::DoGetInt(std::string_view key, int defaultValue) const {
  return values_.GetInt(key, defaultValue);
}

std::string SqlitePrefsStore::DoGetString(std::string_view key, std::string_view defaultValue) const {
  return values_.GetString(key, defaultValue);
}

PrefKind SqlitePrefsStore::DoKindOf(std::string_view key) const {
  return values_.KindOf(key);
}

void SqlitePrefsStore::DoSetInt(std::string_view key, int value) {
  values_.SetInt(key, value);
  Changed(key, "the integer");
}

void SqlitePrefsStore::DoSetString(std::string_view key, std::string_view value) {
  values_.SetString(key, value);
  Changed(key, "the string");
}

void SqlitePrefsStore::DoDeleteKey(std::string_view key) {
  values_.DeleteKey(key);
  Changed(key, "the removal of");
}

void SqlitePrefsStore::DoDeleteAll() {
  values_.DeleteAll();
  // Whatever was pending is covered by the clearing; what the session changed is gone from it too.
  pending_.clear();
  session_.clear();
  pendingClearAll_ = true;
  sessionClearedAll_ = true;
  Flush("the removal of every key");
}

void SqlitePrefsStore::DoRetryPending() {
  if (DoPendingChanges() > 0) Flush({});
}

void SqlitePrefsStore::Changed(std::string_view key, std::string_view what) {
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
  if (session_.find(key) == session_.end()) session_.emplace(key);
  if (!failure_.empty()) {
    Flush({});
    return;
  }
  Flush(std::string(what) + " " + Printable(key));
}

void SqlitePrefsStore::Flush(std::string_view subject) {
  // SQLite goes on writing into a file that was deleted or replaced under it, and those writes reach no
  // one; catch that before writing rather than lose the change silently.
  int moved = 0;
  if (db_ && sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
  std::string reason;
  if (!db_ || moved != 0) reason = Reconnect();
  if (reason.empty()) reason = WritePending();
  if (reason.empty()) {
    if (!failure_.empty())
      Warn("prefs: saving to " + path_.string() + " works again; every change is stored");
    failure_.clear();
    return;
  }
  if (!failure_.empty()) {
    failure_ = std::move(reason);
    return;
  }
  failure_ = std::move(reason);
  Warn("prefs: could not write " + (subject.empty() ? std::string("the profile") : std::string(subject)) +
       " to " + path_.string() + " (" + failure_ + "); " + std::to_string(DoPendingChanges()) +
       " changes are kept and written as soon as the disk takes them");
}

std::string SqlitePrefsStore::Reconnect() {
  // The log beside the path is ours (one game per save directory) and belongs to the old file: it is
  // folded into that file and emptied, and whatever is left of it removed, so that it is never
  // replayed into the file now at the path.
  upsert_.reset();
  deleteKey_.reset();
  deleteAll_.reset();
  const bool hadConnection = db_ != nullptr;
  if (db_) (void)Execute(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
  db_.reset();
  std::error_code ec;
  if (fs::file_size(WithSuffix(path_, "-wal"), ec) > 0 && !ec) {
    fs::remove(WithSuffix(path_, "-wal"), ec);
    fs::remove(WithSuffix(path_, "-shm"), ec);
  }
  const bool removed = !fs::exists(fs::symlink_status(path_, ec));
  if (const fs::file_status status = fs::symlink_status(path_, ec);
      fs::exists(status) && !fs::is_regular_file(status))
    return path_.string() + " is no longer a regular file";
  CheckedFile file = OpenAndCheck(path_);
  std::string setAside;
  if (file.state == FileState::kDamaged) {
    file.db.reset();
    SetAsideOutcome moved = SetAside(path_, stamp_);
    if (moved.newPath.empty()) return moved.error;
    setAside = " (the file put there was not a preference file: moved it to " + moved.newPath.string() + ")";
    file = OpenAndCheck(path_);
  }
  if (file.state != FileState::kReady) return file.reason;
  db_ = std::move(file.db);
  if (std::string error = PrepareWrites(); !error.empty()) {
    db_.reset();
    return error;
  }
  if (removed || !setAside.empty()) {
    // Nothing there to keep: the whole profile as the game holds it.
    pending_.clear();
    values_.ForEach([&](std::string_view key, const MemoryPrefsStore::Value&) { pending_.emplace(key); });
    pendingClearAll_ = false;
  } else {
    pending_ = session_;
    pendingClearAll_ = sessionClearedAll_;
  }
  if (hadConnection)
    Warn("prefs: " + path_.string() + (removed ? " was removed" : " was replaced") + " while the game ran" +
         setAside + "; writing " +
         (removed || !setAside.empty() ? std::string("the whole profile")
                                       : std::string("this session's changes")) +
         " into it");
  return {};
}

std::string SqlitePrefsStore::WritePending() {
  if (pending_.empty() && !pendingClearAll_) return {};
  sqlite3* db = db_.get();
  const bool batch = pendingClearAll_ || pending_.size() > 1;
  std::string reason;
  const auto failed = [&](int code) {
    reason = sqlite3_errstr(code);
    if (const char* message = sqlite3_errmsg(db); message != nullptr && reason != message)
      reason += std::string(": ") + message;
    if ((code & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC)
      reason = "no space left on the disk";
  };
  const auto step = [&](sqlite3_stmt* statement, int bindCode) {
    int code = bindCode;
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);  // the bound bytes are about to go
    if (code != SQLITE_DONE && code != SQLITE_OK) failed(code);
    return reason.empty();
  };
  if (batch) {
    if (const SqlOutcome begin = Execute(db, "BEGIN IMMEDIATE"); begin.code != SQLITE_OK) {
      failed(begin.code);
      return reason;
    }
  }
  bool ok = !pendingClearAll_ || step(deleteAll_.get(), SQLITE_OK);
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const std::string_view key = *it;
    const MemoryPrefsStore::Value* value = values_.Find(key);
    if (value == nullptr) {
      ok = step(deleteKey_.get(), BindBytes(deleteKey_.get(), 1, key));
      continue;
    }
    sqlite3_stmt* statement = upsert_.get();
    int code = BindBytes(statement, 1, key);
    if (code == SQLITE_OK)
      code = std::holds_alternative<int>(*value) ? sqlite3_bind_int(statement, 2, std::get<int>(*value))
                                                 : BindBytes(statement, 2, std::get<std::string>(*value));
    ok = step(statement, code);
  }
  if (batch) {
    if (ok) {
      if (const SqlOutcome commit = Execute(db, "COMMIT"); commit.code != SQLITE_OK) {
        failed(commit.code);
        ok = false;
      }
    }
    if (!ok && sqlite3_get_autocommit(db) == 0) (void)Execute(db, "ROLLBACK");
  }
  if (!ok) return reason;
  pending_.clear();
  pendingClearAll_ = false;
  return {};
}

}  // namespace crumble
