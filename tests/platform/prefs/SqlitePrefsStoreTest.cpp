// What only the SQLite store does: the file it writes, how it meets damaged files and unusable save
// directories, and that a write survives the process being killed right after it.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;
using testing_prefs::AllByteValues;
using testing_prefs::kStamp;
using testing_prefs::RawDb;
using testing_prefs::ReadBytes;
using testing_prefs::SameBytes;
using testing_prefs::ScratchDir;
using testing_prefs::WriteBytes;

// Each test gets its own scratch directory, and OpenStore and the path helpers all work inside it.
// Stores are locals of the test bodies, so they close before the fixture's directory member goes
// away. A directory holds one open store at a time, so a test has to drop its store before it
// opens the next.
class SqlitePrefsStoreTest : public testing::Test {
 protected:
  [[nodiscard]] fs::path PrefsFile() const { return dir_.path() / "prefs.sqlite3"; }
  // The suffix serves numbered names and companion files alike: "-2" gives the third candidate
  // name, "-1-wal" the log belonging to the second.
  [[nodiscard]] fs::path CorruptName(std::string_view suffix = {}) const {
    return dir_.path() / ("prefs.sqlite3.corrupt-" + std::string(kStamp) + std::string(suffix));
  }

  // Opens the store in the scratch directory; the test fails here if the directory is refused.
  std::unique_ptr<SqlitePrefsStore> OpenStore() {
    // A refused directory comes back as a null store with a message in error, not as an exception.
    SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(dir_.path(), kStamp);
    // This is EXPECT because ASSERT cannot be used in a function that returns a value. A null
    // store can therefore reach the caller, which must check before relying on it.
    EXPECT_NE(opened.store, nullptr) << opened.error;
    // Overwritten by every call, and empty when nothing was set aside, so a test must look at it
    // before opening again.
    lastSetAside_ = opened.setAsideAs;
    return std::move(opened.store);
  }

  // Every path under the scratch directory, for checking that nothing was created or moved.
  [[nodiscard]] std::set<fs::path> Tree() const {
    // Only paths are collected, not contents, and the set makes the comparison independent of the
    // order in which the directory is walked.
    std::set<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) paths.insert(entry.path());
    return paths;
  }

  LogCapture
      quiet_;  // keeps expected log lines out of the test output; cases that check them capture their own
  ScratchDir dir_;
  fs::path lastSetAside_;
};

// -----------------------------------------------------------------------------------------------------
// The file on disk
// -----------------------------------------------------------------------------------------------------

TEST_F(SqlitePrefsStoreTest, FileHoldsOnePrefsTableWithIntegersAsIntegerAndStringsAsText) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Money", 120);
  store->SetString("PlayerName", "Ann");
  // The explicit length keeps the NUL byte and what follows it; built from the bare literal, the
  // key would be just "a".
  const std::string nulKey("a\0b", 3);
  store->SetString(nulKey, std::string("x\0y", 3));

  // Read while the store is still open: every change is committed by the time the call returns.
  RawDb raw(PrefsFile());
  // Compares the stored schema text itself, so a changed column, type or constraint fails here.
  EXPECT_EQ(raw.QueryText("SELECT sql FROM sqlite_schema WHERE type = 'table'"),
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)");
  // A TEXT primary key also brings an automatic index with its own row in sqlite_schema; the type
  // filter keeps that row out of the count.
  EXPECT_EQ(raw.QueryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table'"), "1");
  // The value column has no declared type, so SQLite keeps what it was given. A number written as
  // a string would read "text 120" here.
  EXPECT_EQ(raw.QueryText("SELECT typeof(value) || ' ' || value FROM prefs WHERE key = 'Money'"),
            "integer 120");
  EXPECT_EQ(raw.QueryText("SELECT typeof(value) || ' ' || value FROM prefs WHERE key = 'PlayerName'"),
            "text Ann");
  // On text, length() stops at the first NUL and would give 1. Casting to BLOB counts the bytes,
  // so both strings must show 3.
  EXPECT_EQ(
      raw.QueryText("SELECT typeof(key) || ' ' || typeof(value) || ' ' || length(CAST(key AS BLOB)) || ' ' ||"
                    " length(CAST(value AS BLOB)) FROM prefs WHERE key = ?1",
                    nulKey),
      "text text 3 3");
  // WAL mode is recorded in the file, so this second connection sees what the store chose.
  EXPECT_EQ(raw.QueryText("PRAGMA journal_mode"), "wal");
}

TEST_F(SqlitePrefsStoreTest, CreatesAMissingSaveDirectoryWithItsParents) {
  // None of the three levels exists yet, so Open has to make the parents too.
  const fs::path nested = dir_.path() / "a" / "b" / "crumble";
  SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(nested, kStamp);
  ASSERT_NE(opened.store, nullptr) << opened.error;
  opened.store->SetInt("Money", 1);
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.sqlite3"));
  EXPECT_EQ(opened.store->path(), nested / "prefs.sqlite3");
}

TEST_F(SqlitePrefsStoreTest, ClosingLeavesOnlyTheDatabaseFileAndTheLockFile) {
  // The returned store is a temporary that is destroyed at the end of this statement, so the
  // directory is inspected after the close.
  OpenStore()->SetInt("Money", 1);
  // The lock file stays: removing it on close would let two later games lock two different files.
  EXPECT_EQ(Tree(), (std::set<fs::path>{PrefsFile(), dir_.path() / "crumble.lock"}))
      << "the write-ahead log is folded back in on close";
}

// -----------------------------------------------------------------------------------------------------
// Save directories that cannot be used
// -----------------------------------------------------------------------------------------------------

TEST_F(SqlitePrefsStoreTest, AnUnusableSaveDirectoryFailsWithAMessageAndChangesNothing) {
  // Root ignores permission bits, so each case makes the directory unusable by its shape instead.
  const struct {
    const char* label;
    std::function<fs::path(const fs::path&)> prepare;  // returns the save directory to try
  } cases[] = {
      {"parent is a regular file",
       [](const fs::path& root) {
         // The save directory would have to be created beneath something that is not a directory.
         WriteBytes(root / "file", "x");
         return root / "file" / "crumble";
       }},
      {"save directory is a regular file",
       [](const fs::path& root) {
         WriteBytes(root / "crumble", "x");
         return root / "crumble";
       }},
      {"prefs.sqlite3 is a directory",
       [](const fs::path& root) {
         // Here the save directory itself is usable and only the database path is blocked, so a
         // lock file left behind by the failed open would show up in the comparison below.
         fs::create_directories(root / "crumble" / "prefs.sqlite3");
         return root / "crumble";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh root for each case, so what one case prepares cannot change the outcome of the next.
    ScratchDir root;
    const fs::path saveDir = c.prepare(root.path());
    std::set<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) before.insert(entry.path());

    // Captured per case and only after the preparation, so the check for no lines covers this Open
    // alone.
    LogCapture log;
    const SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(saveDir, kStamp);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_NE(opened.error.find(root.path().string()), std::string::npos)
        << "the message names the path: " << opened.error;
    std::set<fs::path> after;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) after.insert(entry.path());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(log.lines().empty()) << "the caller reports the failure, not the store";
  }
}

TEST_F(SqlitePrefsStoreTest, AFileLockedByAnotherProgramIsRefusedNotSetAside) {
  {
    // A plain connection in SQLite's default rollback mode, standing for a program that knows
    // nothing of the store's own lock file.
    RawDb other(PrefsFile());
    other.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Money', 5)");
    // The transaction stays open until the COMMIT below, so the store's Open meets a file it
    // cannot read at all.
    other.Exec("BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('Rank', 1)");  // rollback journal: readers blocked
    LogCapture log;
    const SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(dir_.path(), kStamp);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_NE(opened.error.find("in use"), std::string::npos) << opened.error;
    EXPECT_TRUE(log.lines().empty());
    // Being unable to read a busy file must not count as damage, or a healthy profile would be
    // moved away under its user.
    EXPECT_FALSE(fs::exists(CorruptName()));
    // Ends the exclusive lock; the closing brace then closes the connection before the store tries
    // again.
    other.Exec("COMMIT");
  }
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // Both rows are there, including the one that was uncommitted during the refusal. The table was
  // made by hand, and its matching shape is enough for the store to accept it.
  EXPECT_EQ(store->GetInt("Money"), 5);
  EXPECT_EQ(store->GetInt("Rank"), 1);
}

// -----------------------------------------------------------------------------------------------------
// Damaged files
// -----------------------------------------------------------------------------------------------------

struct Damage {
  const char* label;
  // Receives the path where prefs.sqlite3 should appear, in an existing directory. It may use
  // ASSERT inside, which is why the loop that calls it checks for fatal failures.
  std::function<void(const fs::path& prefsFile)> make;
};

void MakeDatabase(const fs::path& file, const std::string& sql) {
  // The connection is a temporary, so the file is closed and complete when this returns.
  RawDb(file).Exec(sql);
}

// As a program killed before its log was folded into the main file leaves it: the schema lives only
// in prefs.sqlite3-wal.
void MakeDatabaseWithPendingLog(const fs::path& file, const std::string& sql) {
  RawDb db(file);
  // Normally the last connection to close folds the log in and deletes it. This must be set before
  // db is destroyed, or no log would be left to test with.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The mode is switched before the SQL runs; statements executed earlier would go straight into
  // the main file.
  db.Exec("PRAGMA journal_mode = WAL; " + sql);
}

// A real store file with many pages, one of them overwritten: the header still says SQLite.
void MakeStoreWithATrampledPage(const fs::path& file) {
  {
    // The inner scope closes the store, which folds its log into the main file. Read any earlier,
    // the file could lack most of the pages.
    auto opened = SqlitePrefsStore::Open(file.parent_path(), kStamp);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    // 2000 values of 100 bytes make at least 200,000 bytes, comfortably more than the range
    // overwritten below.
    for (int i = 0; i < 2000; ++i) opened.store->SetString("key" + std::to_string(i), AllByteValues(100));
  }
  std::string bytes = ReadBytes(file);
  // Guards the fixed offsets below: the last byte written is 24095, so indexing stays inside the
  // string.
  ASSERT_GT(bytes.size(), 40000u);
  // Overwrites 4096 bytes far behind the 100-byte header. The file still looks like SQLite from
  // its start, and the damage shows only when the deeper content is read.
  for (std::size_t i = 20000; i < 24096; ++i) bytes[i] = static_cast<char>(0xa5);
  WriteBytes(file, bytes);
}

// A store-shaped file, all in its main file, with one byte of its 100-byte header changed.
void MakeStoreWithHeaderByte(const fs::path& file, std::size_t offset, unsigned char value) {
  MakeDatabase(file,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Money', 100)");
  std::string bytes = ReadBytes(file);
  // Ensures the whole header is present; the offset passed in must lie within it.
  ASSERT_GT(bytes.size(), 100u);
  // Only one byte changes, so the table and its row stay intact. Offset 47 is the low byte of the
  // four-byte big-endian schema format, which becomes 9.
  bytes[offset] = static_cast<char>(value);
  WriteBytes(file, bytes);
}

// The cases fall into three kinds: files that are not SQLite at all, sound databases whose schema
// is not the store's, and store-shaped files with bytes changed. Several contain a Money entry,
// and the trampled store contains key1, so the test can tell whether anything was carried over.
std::vector<Damage> Damages() {
  return {
      {"random bytes", [](const fs::path& f) { WriteBytes(f, AllByteValues(8192)); }},
      {"a text file", [](const fs::path& f) { WriteBytes(f, "Money=100\nRank=3\n"); }},
      {"SQLite header, then garbage",
       [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + AllByteValues(4000)); }},
      {"prefs with other columns",
       [](const fs::path& f) {
         MakeDatabase(f, "CREATE TABLE prefs(a INTEGER, b TEXT); INSERT INTO prefs VALUES(1, 'x')");
       }},
      {"prefs keyed by integer",
       [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE prefs(key INTEGER PRIMARY KEY, value)"); }},
      {"prefs with a third column",
       [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, extra)"); }},
      {"prefs keys without case",
       [](const fs::path& f) {
         // With this collation "Money" and "money" would collide as one key, so the right column
         // names and types are not enough.
         MakeDatabase(f, "CREATE TABLE prefs(key TEXT COLLATE NOCASE PRIMARY KEY, value)");
       }},
      {"prefs is a view",
       [](const fs::path& f) {
         // Selecting from this view works like reading the table, but SQLite does not allow plain
         // inserts into a view.
         MakeDatabase(f, "CREATE TABLE t(key, value); CREATE VIEW prefs AS SELECT * FROM t");
       }},
      {"prefs with other columns, in a log not yet folded in",
       [](const fs::path& f) {
         // The main file alone shows no prefs table here; the wrong columns are visible only to an
         // open that reads the log as well.
         MakeDatabaseWithPendingLog(f, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES('Money', 5)");
       }},
      {"another program's database",
       [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
      {"prefs with a trigger that empties it",
       [](const fs::path& f) {
         // The table has exactly the right shape, yet the first insert would empty it. Objects
         // besides the table therefore have to be looked at too.
         MakeDatabase(
             f,
             "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Money', 100);"
             "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
       }},
      {"prefs with a view over it",
       [](const fs::path& f) {
         // The table is right here as well, and the extra view alone is enough for the file to be
         // set aside.
         MakeDatabase(
             f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); CREATE VIEW money AS SELECT * FROM prefs");
       }},
      {"a trampled page", MakeStoreWithATrampledPage},
      {"a header naming a schema format SQLite does not know",
       [](const fs::path& f) { MakeStoreWithHeaderByte(f, 47, 0x09); }},
      {"a header naming a write version SQLite does not know",
       [](const fs::path& f) { MakeStoreWithHeaderByte(f, 18, 0x0b); }},
  };
}

TEST_F(SqlitePrefsStoreTest, ADamagedFileIsSetAsideWithOneLogLineAndPlayGoesOnEmpty) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.label);
    // Every case uses the same stamp, so sharing a directory would push later cases on to numbered
    // names.
    ScratchDir dir;
    const fs::path file = dir.path() / "prefs.sqlite3";
    damage.make(file);
    // A failed ASSERT inside a helper returns only from that helper, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    // The snapshot is taken before Open, which moves the file and puts a fresh one at the same
    // path.
    const std::string damagedBytes = ReadBytes(file);
    const fs::path logFile = dir.path() / "prefs.sqlite3-wal";
    // Only the pending-log case leaves a log behind; the other helpers close their databases
    // without one.
    const bool hadLog = fs::exists(logFile);
    const std::string logBytes = hadLog ? ReadBytes(logFile) : std::string();
    // Built by hand because CorruptName works on the fixture's directory, not on this case's own.
    const fs::path expectedName = dir.path() / ("prefs.sqlite3.corrupt-" + std::string(kStamp));

    {
      LogCapture log;
      SqlitePrefsOpenResult opened = SqlitePrefsStore::Open(dir.path(), kStamp);
      ASSERT_NE(opened.store, nullptr) << opened.error;
      EXPECT_EQ(opened.setAsideAs, expectedName);
      // ASSERT, because the lines below index the first entry.
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
      EXPECT_NE(log.lines()[0].find(expectedName.string()), std::string::npos) << log.lines()[0];
      EXPECT_TRUE(SameBytes(ReadBytes(expectedName), damagedBytes))
          << "the damaged bytes are kept as they were";
      if (hadLog) {
        // SQLite finds a log by adding "-wal" to the database name, so the moved pair still
        // belongs together and can be opened for recovery.
        EXPECT_TRUE(SameBytes(ReadBytes(dir.path() / (expectedName.filename().string() + "-wal")), logBytes));
      }
      // These two keys are the ones the damaged files contain, so finding either would mean that
      // old content leaked into the fresh store.
      EXPECT_FALSE(opened.store->HasKey("Money"));
      EXPECT_FALSE(opened.store->HasKey("key1"));
      // Written to the fresh file; the end of this scope closes the store and frees the lock for
      // the reopening below.
      opened.store->SetInt("Money", 77);
    }
    LogCapture log;
    // Opening again shows that the store accepts the replacement it made: no second set-aside, no
    // log line, and the new value is there.
    SqlitePrefsOpenResult reopened = SqlitePrefsStore::Open(dir.path(), kStamp);
    ASSERT_NE(reopened.store, nullptr) << reopened.error;
    EXPECT_TRUE(reopened.setAsideAs.empty()) << "the fresh file is this store";
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(reopened.store->GetInt("Money"), 77);
  }
}

TEST_F(SqlitePrefsStoreTest, SettingAsideNeverOverwritesAnEarlierSetAsideFile) {
  // Taken names, one of them only by a companion file.
  WriteBytes(CorruptName(), "first");
  // No file is named with "-1" itself. Moving a database there would pair it with a log that
  // belongs to something else.
  WriteBytes(CorruptName("-1-wal"), "second's log");
  WriteBytes(PrefsFile(), "garbage one");
  // The temporary store closes at once, which releases the lock and leaves a fresh database at the
  // usual path.
  OpenStore();
  // The bare name is taken, "-1" is taken by its log, so "-2" is the first free one.
  EXPECT_EQ(lastSetAside_, CorruptName("-2"));
  EXPECT_EQ(ReadBytes(CorruptName("-2")), "garbage one");

  // Replaces the fresh database from the previous open with new garbage, so the search runs again
  // with "-2" now taken as well.
  WriteBytes(PrefsFile(), "garbage two");
  OpenStore();
  EXPECT_EQ(lastSetAside_, CorruptName("-3"));
  EXPECT_EQ(ReadBytes(CorruptName("-3")), "garbage two");
  EXPECT_EQ(ReadBytes(CorruptName()), "first");
  EXPECT_EQ(ReadBytes(CorruptName("-1-wal")), "second's log");
  EXPECT_FALSE(fs::exists(CorruptName("-1")));
}

TEST_F(SqlitePrefsStoreTest, CompanionFilesMoveWithTheDamagedFile) {
  // The log holds data and moves as it was. SQLite rebuilds the shared-memory index and deletes a
  // journal it cannot use while it reads, so the index only has to move: a stale one left behind
  // would be taken as the fresh file's own.
  WriteBytes(PrefsFile(), "garbage");
  // Not a valid log, so the check below compares plain bytes and does not depend on SQLite reading
  // them.
  WriteBytes(dir_.path() / "prefs.sqlite3-wal", AllByteValues(5000));
  WriteBytes(dir_.path() / "prefs.sqlite3-shm", "old index");
  WriteBytes(dir_.path() / "prefs.sqlite3-journal", "old journal");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Money", 1);
  EXPECT_TRUE(SameBytes(ReadBytes(CorruptName()), "garbage"));
  EXPECT_TRUE(SameBytes(ReadBytes(CorruptName("-wal")), AllByteValues(5000)));
  EXPECT_TRUE(fs::exists(CorruptName("-shm")));
  EXPECT_FALSE(fs::exists(dir_.path() / "prefs.sqlite3-journal"));
  // The open store may have a log of its own at this path, so existence proves nothing; the
  // contents must differ from the old ones.
  EXPECT_FALSE(SameBytes(ReadBytes(dir_.path() / "prefs.sqlite3-wal"), AllByteValues(5000)));
  // Closes the store first, since the lock would refuse a second one on this directory.
  store.reset();
  EXPECT_EQ(OpenStore()->GetInt("Money"), 1);
}

TEST_F(SqlitePrefsStoreTest, EntriesOfKindsTheStoreNeverWritesAreIgnoredNotFatal) {
  // Six rows, of which only Money is usable. The others are a real, a blob, a NULL, an integer of
  // 2^40 that does not fit 32 bits, and a row whose key is a blob spelling "key". That makes the
  // five ignored entries expected below.
  MakeDatabase(PrefsFile(),
               "CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"
               "INSERT INTO prefs VALUES('Money', 40), ('real', 1.5), ('blob', X'00ff'), ('null', NULL),"
               " ('big', 1099511627776), (X'6b6579', 3)");
  LogCapture log;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  // The table has the store's shape, so odd rows inside it do not make the file count as damaged.
  EXPECT_TRUE(lastSetAside_.empty());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("ignored 5 entries"), std::string::npos) << log.lines()[0];
  EXPECT_EQ(store->GetInt("Money"), 40);
  for (const char* key : {"real", "blob", "null", "big", "key"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store->HasKey(key));
    // The default of -1 differs from every stored value, so a row that slipped through, such as
    // the 3 under the blob key, would show.
    EXPECT_EQ(store->GetInt(key, -1), -1);
  }
  store->SetInt("big", 2);  // the game's own value replaces the stray one
  store.reset();
  EXPECT_EQ(OpenStore()->GetInt("big"), 2);
}

TEST_F(SqlitePrefsStoreTest, AMalformedStampIsAProgrammerError) {
  // The stamp here has dashes and colons where the compact form is required. EXPECT_DEATH runs the
  // call in a child process and matches the pattern against its error output.
  EXPECT_DEATH((void)SqlitePrefsStore::Open(dir_.path(), "2026-12-23T13:00:00Z"), "yyyymmddThhmmssZ");
}

// -----------------------------------------------------------------------------------------------------
// Failed writes and crashes
// -----------------------------------------------------------------------------------------------------

TEST_F(SqlitePrefsStoreTest, AFileRemovedWhileOpenIsMadeAgainWithTheWholeProfile) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SetInt("Money", 1);
  store->SetString("Skin3Bought", "kept from before");
  // The store still has these files open, and on POSIX systems removed files stay usable through
  // open handles. Writes would appear to succeed, so the store has to notice that the path is
  // gone.
  for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"})
    fs::remove(dir_.path() / name);

  LogCapture log;
  store->SetInt("Money", 5);
  // A second change after the removal, which must not add a second log line.
  store->DeleteKey("Rank");
  ASSERT_EQ(log.lines().size(), 1u) << "one line for the removal";
  EXPECT_NE(log.lines()[0].find("removed"), std::string::npos) << log.lines()[0];
  // Nothing is left waiting, so the new file has taken all changes before the store is closed.
  EXPECT_EQ(store->PendingChanges(), 0u);
  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->GetInt("Money"), 5);
  EXPECT_EQ(store->GetString("Skin3Bought"), "kept from before")
      << "the whole profile, not only this session's";
}

TEST_F(SqlitePrefsStoreTest, AReplacedFileGetsThisSessionsChangesAndKeepsItsOwnOtherKeys) {
  {
    // An earlier session, closed by the end of this scope, supplies a Rank that the next session
    // loads but never changes.
    auto seed = OpenStore();
    seed->SetInt("Money", 1000);
    seed->SetInt("Rank", 3);
  }
  auto store = OpenStore();
  store->SetInt("Money", 4700);
  // A sync tool puts its own copy in place by renaming over the file.
  const fs::path other = dir_.path() / "synced.sqlite3";
  {
    // The scope closes this database, so the file is complete before it is renamed.
    RawDb db(other);
    db.Exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Money', 700), "
        "('Rank', 9), ('PlayerName', 'Synced')");
  }
  // The path now names a different file, while the store still holds the old one open.
  fs::rename(other, PrefsFile());

  LogCapture log;
  // This write is where the store meets the replacement. Money goes back to 4700 over the copy's
  // 700 and PlayerName becomes Ann, while Rank stays at the copy's 9 and not the 3 loaded earlier.
  store->SetString("PlayerName", "Ann");
  EXPECT_EQ(store->PendingChanges(), 0u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("replaced"), std::string::npos) << log.lines()[0];
  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->GetInt("Money"), 4700) << "the session's own change, made before the replacement";
  EXPECT_EQ(store->GetString("PlayerName"), "Ann");
  EXPECT_EQ(store->GetInt("Rank"), 9) << "a key the session never changed is the replacement's";
}

TEST_F(SqlitePrefsStoreTest, ASecondStoreOnTheSameDirectoryIsRefusedAndChangesNothing) {
  auto first = OpenStore();
  first->SetInt("Money", 1900);
  // Taken while the first store is open, so its working files are part of the expected set.
  const std::set<fs::path> before = Tree();
  const SqlitePrefsOpenResult second = SqlitePrefsStore::Open(dir_.path(), kStamp);
  EXPECT_EQ(second.store, nullptr);
  EXPECT_NE(second.error.find("in use"), std::string::npos) << second.error;
  EXPECT_NE(second.error.find(dir_.path().string()), std::string::npos) << second.error;
  // Both stores live in this process, so the lock has to hold even against its own process, and
  // the holder named is this pid.
  EXPECT_NE(second.error.find(std::to_string(::getpid())), std::string::npos) << "names the holder";
  EXPECT_EQ(Tree(), before);
  first.reset();
  EXPECT_NE(OpenStore(), nullptr) << "closing the first lets the next one in";
}

// Runs body in a child process and returns its exit status as waitpid reports it.
int RunInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // _exit skips exit handlers and the child's copy of the fixture, which belong to the parent.
  // Failures recorded by gtest in the child would be lost, so bodies report through their return
  // value.
  if (pid == 0) ::_exit(body());
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

TEST_F(SqlitePrefsStoreTest, AWriteTheDiskRefusesIsLoggedOnceAndHoldsForTheSession) {
  OpenStore()->SetInt("Money", 1);
  // 1 MiB, four times the file size limit set below.
  const std::string big = AllByteValues(1 << 20);
  // A file size limit stands in for a full disk: writes past it fail with EFBIG.
  const int status = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    auto opened = SqlitePrefsStore::Open(dir_.path(), kStamp);
    if (opened.store == nullptr) return 10;
    // Set after Open, so only the later writes meet the limit, and it applies to the child alone.
    // SIGXFSZ is ignored above because its default action would kill the process before the write
    // could return an error.
    const rlimit limit{256 * 1024, 256 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    opened.store->SetString("Big", big);
    // The value differs from the first, so this is a real second failure, and still only one log
    // line may appear.
    opened.store->SetString("Big", big + "again");
    if (log.lines().size() != 1) return 12;
    if (log.lines()[0].find("could not write the string \"Big\"") == std::string::npos) return 13;
    // The refused value lives on in memory, and it is the latest one that counts.
    if (opened.store->GetString("Big") != big + "again") return 14;
    if (opened.store->GetInt("Money") != 1) return 15;
    return 0;
  });
  // An exit status means something only if the child exited normally, so this is checked before
  // decoding it.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 open, 11 rlimit, 12 log lines, 13 log text, 14/15 values";

  LogCapture log;
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(store->HasKey("Big")) << "the refused write really did not reach the disk";
  EXPECT_EQ(store->GetInt("Money"), 1);
}

TEST_F(SqlitePrefsStoreTest, TheLockGoesWithAGameKilledWhileHoldingIt) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto opened = SqlitePrefsStore::Open(dir_.path(), kStamp);
    // Sent only once Open has returned, so the parent never tries the directory before the child
    // has settled the lock.
    const char byte = opened.store != nullptr ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    // The child never leaves this loop, so the store's destructor cannot release the lock; only
    // the kill ends it.
    for (;;) ::pause();
  }
  char byte = 0;
  // Blocks until the child has reported.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_EQ(SqlitePrefsStore::Open(dir_.path(), kStamp).store, nullptr) << "held while the game lives";
  ::kill(pid, SIGKILL);
  int status = 0;
  // kill only sends the signal. Waiting for the child makes sure its descriptors are closed, and
  // the lock with them, before the store is opened again.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_NE(OpenStore(), nullptr) << "the kernel let go of the lock with the process";
}

TEST_F(SqlitePrefsStoreTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
  // All rounds share one directory, so each child starts from what the previous rounds left there.
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    const int status = RunInChild([&] {
      auto opened = SqlitePrefsStore::Open(dir_.path(), kStamp);
      if (opened.store == nullptr) return 10;
      // The values depend on the round, so a lost write shows as the previous one: round 7 must
      // read 700, not 600.
      opened.store->SetInt("Money", round * 100);
      opened.store->SetString("PlayerName", "Player" + std::to_string(round));
      // Odd rounds write the key and even rounds delete it, so a lost deletion is caught too:
      // round 3 stores 3, and after round 4 it must be gone.
      if (round % 2 == 0) {
        opened.store->DeleteKey("Odd");
      } else {
        opened.store->SetInt("Odd", round);
      }
      ::raise(SIGKILL);
      // Reached only if the signal failed to end the process; the check below then reports it.
      return 11;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    LogCapture log;
    // Opening here recovers what the killed child left. The store closes at the end of the round,
    // so the next child can take the lock.
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store->GetInt("Money"), round * 100);
    EXPECT_EQ(store->GetString("PlayerName"), "Player" + std::to_string(round));
    EXPECT_EQ(store->GetInt("Odd", -1), round % 2 == 0 ? -1 : round);
  }
}

}  // namespace
}  // namespace crumble
