#include "app/LogFile.h"

#include <gtest/gtest.h>

#include <string>

#include "app/RunCrumble.h"

namespace crumble::app {
namespace {

using crumble::testing::ReadFile;
using crumble::testing::TempDir;
using crumble::testing::WriteFile;

// A small limit shows the trimming: the file never outgrows it, starts on a whole line and always
// ends with the newest line.
TEST(LogFile, KeepsTheNewestWholeLinesWithinItsLimit) {
  TempDir dir("logfile");
  const auto path = dir.path() / "crumble.log";
  constexpr std::uintmax_t kLimit = 200;
  LogFile file(path, kLimit);
  ASSERT_TRUE(file.ok());
  for (int i = 0; i < 100; ++i) {
    const std::string line = "line " + std::to_string(i) + (i % 7 == 0 ? " with a longer tail" : "");
    file.Write(line);
    const std::string text = ReadFile(path);
    ASSERT_LE(text.size(), kLimit) << "after line " << i;
    ASSERT_TRUE(text.ends_with(line + "\n")) << "after line " << i;
    ASSERT_EQ(text.rfind("line ", 0), 0u) << "a whole line first, after line " << i << ": " << text;
  }
}

TEST(LogFile, AnOldFileTooLongIsTrimmedWhenOpened) {
  TempDir dir("logfile");
  const auto path = dir.path() / "crumble.log";
  std::string old;
  for (int i = 0; i < 50; ++i) old += "old " + std::to_string(i) + "\n";
  WriteFile(path, old);
  {
    LogFile file(path, 100);
    file.Write("new");
  }
  const std::string text = ReadFile(path);
  EXPECT_LE(text.size(), 100u);
  EXPECT_TRUE(text.ends_with("old 49\nnew\n")) << text;
  EXPECT_EQ(text.rfind("old ", 0), 0u) << text;
}

// A line longer than the whole limit keeps its start; the file stays within the limit.
TEST(LogFile, ALineLongerThanTheLimitIsCut) {
  TempDir dir("logfile");
  const auto path = dir.path() / "crumble.log";
  LogFile file(path, 64);
  file.Write("short");
  file.Write(std::string(500, 'x'));
  const std::string text = ReadFile(path);
  EXPECT_LE(text.size(), 64u);
  EXPECT_EQ(text, std::string(63, 'x') + "\n");
}

TEST(LogFile, AFolderThatCannotBeWrittenCostsTheFileWithOneWarning) {
  TempDir dir("logfile");
  LogCapture log;
  LogFile file(dir.path() / "missing" / "crumble.log");
  EXPECT_FALSE(file.ok());
  file.Write("dropped");
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("crumble.log"), std::string::npos) << log.warnings()[0];
}

}  // namespace
}  // namespace crumble::app
