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
// and play goes on with an empty store. A write that the disk refuses is logged and the value is kept in
// memory for the session. Only a save directory that cannot be used at all makes Open fail.
//
// Not here: sharing one file between two running games (each keeps its own copy of the values read at
// open), threads (main thread only).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/PrefsStore.h"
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
  // changed on disk) when the directory cannot be created or written, the file is locked by another
  // program, or a damaged file cannot be moved aside.
  [[nodiscard]] static SqlitePrefsOpenResult Open(const std::filesystem::path& saveDir,
                                                  std::string_view utcStamp);

  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;
  ~SqlitePrefsStore() override;

  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  SqlitePrefsStore(std::filesystem::path path, SqliteDb db, MemoryPrefsStore values);

  [[nodiscard]] int DoGetInt(std::string_view key, int defaultValue) const override;
  void DoSetInt(std::string_view key, int value) override;
  [[nodiscard]] std::string DoGetString(std::string_view key, std::string_view defaultValue) const override;
  void DoSetString(std::string_view key, std::string_view value) override;
  [[nodiscard]] bool DoHasKey(std::string_view key) const override;
  void DoDeleteKey(std::string_view key) override;
  void DoDeleteAll() override;

  // Steps a bound write statement (bindCode: how its binding went) and resets it; a failure is logged
  // (see writeFailing_) naming what was written and the key, if any.
  void Commit(sqlite3_stmt* statement, int bindCode, std::string_view what,
              std::optional<std::string_view> key);

  std::filesystem::path path_;
  MemoryPrefsStore values_;  // what the game reads: every change lands here even when the disk refuses it
  SqliteDb db_;
  SqliteStatement upsert_;     // (key, value) of either kind: the column has no affinity
  SqliteStatement deleteKey_;  // (key)
  SqliteStatement deleteAll_;
  bool writeFailing_ = false;  // a run of failed writes logs its first failure only, not one line per write
};

}  // namespace crumble
