// SQLite preference store: the game's saved preferences in <save dir>/prefs.sqlite3.
//
// File layout: one table `prefs(key TEXT PRIMARY KEY, value)`. Integers are stored as INTEGER, strings as
// TEXT bound with their byte length, so embedded NULs and non-UTF-8 bytes come back unchanged. Another
// tool may read the file with the sqlite3 shell at any time.
//
// Durability: every Set/Delete is its own committed transaction before the call returns; reads come from
// an in-memory copy loaded at open. The journal is WAL with synchronous=NORMAL: a commit is an append to
// prefs.sqlite3-wal that is in the kernel's page cache when the call returns, so a process killed at any
// moment (SIGKILL included) loses nothing that was written. A power cut can at worst roll back the last
// commits since a checkpoint; the file stays consistent either way. synchronous=FULL would add an fsync
// to every write, milliseconds on the main thread at the end of each round, for no gain against a crash.
//
// Bad data is not fatal: a prefs.sqlite3 that is not this store (not SQLite, damaged, another schema) is
// renamed to prefs.sqlite3.corrupt-<stamp> (with its -wal/-shm/-journal companions) with one log line,
// and play goes on with an empty store. So is a file with triggers or views: they would change what a
// write does. Only a save directory that cannot be used at all makes Open fail.
//
// Nothing is dropped: a change the disk refuses (full, failing) stays pending, and every later change
// and every RetryPending writes all that is pending in one transaction. A run of failures logs one line
// when it starts and one when saving works again. A file removed or replaced under the game (as a sync
// tool does) is found at the next write: a removed file is made again with the whole profile as the
// game holds it; a replacement is checked like a file at open and gets this session's own changes
// written over it, its other keys left as they are (the game does not re-read them).
//
// One game per save directory: Open takes SaveDirLock first and the store keeps it, so a second copy
// fails before it reads or writes anything. Not here: threads (main thread only).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/SaveDirLock.h"
#include "platform/prefs/SqliteHandles.h"

namespace crumble {

class SqlitePrefsStore;

struct SqlitePrefsOpenResult {
  std::unique_ptr<SqlitePrefsStore> store;  // null when the save directory cannot be used
  std::string error;                        // when store is null: one line for the player, path and cause
  std::filesystem::path setAsideAs;         // the new name of a damaged file that was moved aside, else empty
};

class SqlitePrefsStore final : public PrefsStore {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite3";

  // Opens <saveDir>/prefs.sqlite3, creating saveDir (and parents) and the file as needed. utcStamp is
  // the current UTC time as yyyymmddThhmmssZ (e.g. "20261223T130000Z"), used only to name a damaged file
  // that is set aside; a malformed stamp is a programmer error. Fails (store null, error set, nothing
  // changed on disk) when the directory cannot be created or written (a full disk is named as such),
  // another copy of the game holds it, the file is locked by another program, or a damaged file cannot
  // be moved aside.
  [[nodiscard]] static SqlitePrefsOpenResult Open(const std::filesystem::path& saveDir,
                                                  std::string_view utcStamp);

  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;
  ~SqlitePrefsStore() override;

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // Why the last write failed; empty while nothing is pending.
  [[nodiscard]] const std::string& failure() const noexcept { return failure_; }

 private:
  SqlitePrefsStore(std::filesystem::path path, SqliteDb db, MemoryPrefsStore values, SaveDirLock lock,
                   std::string stamp);

  [[nodiscard]] int DoGetInt(std::string_view key, int defaultValue) const override;
  void DoSetInt(std::string_view key, int value) override;
  [[nodiscard]] std::string DoGetString(std::string_view key, std::string_view defaultValue) const override;
  void DoSetString(std::string_view key, std::string_view value) override;
  [[nodiscard]] PrefKind DoKindOf(std::string_view key) const override;
  void DoDeleteKey(std::string_view key) override;
  void DoDeleteAll() override;
  [[nodiscard]] std::size_t DoPendingChanges() const override {
    return pending_.size() + (pendingClearAll_ ? 1 : 0);
  }
  void DoRetryPending() override;

  // Prepares the write statements on db_; an error text on failure.
  [[nodiscard]] std::string PrepareWrites();
  // Marks key changed (pending and part of this session's changes), then writes what is pending.
  void Changed(std::string_view key, std::string_view what);
  // Writes everything pending; what/key name the change that triggered it in a first failure's line.
  void Flush(std::string_view subject);
  // After the file was removed or replaced: opens what is at the path now. An error text on failure.
  [[nodiscard]] std::string Reconnect();
  // Writes pending_ (and a pending DeleteAll) in one transaction. An error text on failure.
  [[nodiscard]] std::string WritePending();

  std::filesystem::path path_;
  MemoryPrefsStore values_;  // what the game reads: every change lands here even when the disk refuses it
  SaveDirLock lock_;
  std::string stamp_;          // names a damaged replacement set aside
  SqliteDb db_;                // null after a replacement that could not be opened yet
  SqliteStatement upsert_;     // (key, value) of either kind: the column has no affinity
  SqliteStatement deleteKey_;  // (key)
  SqliteStatement deleteAll_;
  std::set<std::string, std::less<>> pending_;  // keys whose latest value (or absence) is not on disk
  bool pendingClearAll_ = false;                // a DeleteAll not on disk yet (before pending_)
  std::set<std::string, std::less<>> session_;  // every key this session changed
  bool sessionClearedAll_ = false;
  std::string failure_;  // a run of failed writes logs its first failure and its end, not every write
};

}  // namespace crumble
