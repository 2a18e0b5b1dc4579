// A disk that fills up while the game runs, on a small tmpfs of its own: every change is kept,
// one line says saving failed, one says it works again, and in the end every change is on disk.
// Mounting needs root (or a user namespace that allows it); elsewhere the test says so and skips.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/prefs/SqlitePrefsStore.h"
#include "support/SmallDisk.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;
using testing_prefs::kStamp;
using testing_prefs::ScratchDir;

using crumble::testing::SmallDisk;

TEST(FullDiskTest, ChangesTheDiskRefusesAreKeptAndAllWrittenWhenSpaceReturns) {
  SmallDisk disk("1m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
  const fs::path saveDir = disk.path() / "save";
  LogCapture log;
  auto opened = SqlitePrefsStore::Open(saveDir, kStamp);
  ASSERT_NE(opened.store, nullptr) << opened.error;
  SqlitePrefsStore& store = *opened.store;
  store.SetInt("Money", 1000);

  disk.Fill();
  for (int i = 1; i <= 40; ++i) {
    store.SetInt("Money", 1000 + i * 50);
    store.SetString("Note" + std::to_string(i), std::string(3000, static_cast<char>('a' + i % 26)));
  }
  EXPECT_GT(store.PendingChanges(), 0u) << "the disk took everything: the tmpfs is too big for the test";
  ASSERT_EQ(log.lines().size(), 1u) << "one line when saving starts failing, none per change";
  EXPECT_NE(log.lines()[0].find("no space left"), std::string::npos) << log.lines()[0];
  store.RetryPending();
  EXPECT_EQ(log.lines().size(), 1u) << "a retry that fails again says nothing new";

  disk.Free();
  store.RetryPending();
  EXPECT_EQ(store.PendingChanges(), 0u) << store.failure();
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[1].find("works again"), std::string::npos) << log.lines()[1];

  opened.store.reset();
  auto reopened = SqlitePrefsStore::Open(saveDir, kStamp);
  ASSERT_NE(reopened.store, nullptr) << reopened.error;
  EXPECT_EQ(reopened.store->GetInt("Money"), 1000 + 40 * 50);
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(reopened.store->GetString("Note" + std::to_string(i)).size(), 3000u) << i;
}

TEST(FullDiskTest, AFullDiskAtStartUpIsSaidInPlainWords) {
  SmallDisk disk("64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
  fs::create_directories(disk.path() / "save");
  disk.Fill();
  LogCapture log;
  const auto opened = SqlitePrefsStore::Open(disk.path() / "save", kStamp);
  EXPECT_EQ(opened.store, nullptr);
  EXPECT_NE(opened.error.find("no space left"), std::string::npos) << opened.error;
}

}  // namespace
}  // namespace crumble
