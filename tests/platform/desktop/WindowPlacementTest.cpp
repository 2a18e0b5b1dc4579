/*
 * Writes window placements to a real file and reads them back, checking both the values and the
 * log lines a caller would see. The fixture gives each test a folder that is removed afterwards,
 * and Write puts raw text there to stand for files WriteWindowPlacement would not produce. A
 * LogCapture is created just before the call under test, so its line count belongs to that call. A
 * missing file is silent, while a damaged one or a failed write logs one line.
 */
#include "platform/desktop/WindowPlacement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"

namespace crumble::desktop {
namespace {

namespace fs = std::filesystem;

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("crumble_placement_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // test reads it.
  void Write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  [[nodiscard]] fs::path file() const { return dir_ / "window.json"; }
  fs::path dir_;
};

TEST_F(WindowPlacementTest, KeepsThePlaceSizeAndFullscreenAndLeavesNothingHalfWritten) {
  LogCapture log;
  EXPECT_EQ(ReadWindowPlacement(file()), std::nullopt);
  EXPECT_TRUE(log.lines().empty()) << "no file yet is no news";
  // A negative x is a valid place, as on a monitor left of the main one.
  const WindowPlacement placed{-40, 1200, 1280, 720, true};
  ASSERT_TRUE(WriteWindowPlacement(file(), placed));
  EXPECT_EQ(ReadWindowPlacement(file()), placed);
  // The second write goes over an existing file, so replacing is tested as well as creating.
  ASSERT_TRUE(WriteWindowPlacement(file(), {10, 20, 540, 960, false}));
  EXPECT_EQ(ReadWindowPlacement(file()), (WindowPlacement{10, 20, 540, 960, false}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(WindowPlacementTest, ADamagedFileIsIgnoredWithALine) {
  const char* damaged[] = {
      "",
      "{\"x\":1,\"y\":2,\"width\":300",                                           // cut short
      "[1,2,3]",                                                                  // not an object
      "{\"x\":1,\"y\":2,\"width\":300,\"height\":400}",                           // a key missing
      "{\"x\":1,\"y\":2,\"width\":\"300\",\"height\":400,\"fullscreen\":false}",  // a string
      "{\"x\":1,\"y\":2,\"width\":3,\"height\":400,\"fullscreen\":false}",        // no window is that small
      "{\"x\":1e12,\"y\":2,\"width\":300,\"height\":400,\"fullscreen\":false}",
      "{\"x\":1,\"y\":2,\"width\":300,\"height\":400,\"fullscreen\":1}",
  };
  for (const char* text : damaged) {
    Write(text);
    LogCapture log;
    EXPECT_EQ(ReadWindowPlacement(file()), std::nullopt) << text;
    // This must be an ASSERT, since the next check indexes the first line.
    ASSERT_EQ(log.lines().size(), 1u) << text;
    EXPECT_NE(log.lines()[0].find("window.json is not a window placement"), std::string::npos)
        << log.lines()[0];
  }
}

// The render scale rides along when one was chosen; an old file without it reads as automatic, and a
// bad one costs only itself, never the window's place.
TEST_F(WindowPlacementTest, TheRenderScaleIsKeptAndABadOneIsDroppedAlone) {
  ASSERT_TRUE(WriteWindowPlacement(file(), {1, 2, 1080, 1920, false, 0.7f}));
  EXPECT_EQ(ReadWindowPlacement(file()), (WindowPlacement{1, 2, 1080, 1920, false, 0.7f}));
  const struct {
    const char* scale;  // the key's text; null: no key
    float read;
    bool logged;
  } cases[] = {{nullptr, 0.0f, false}, {"0.5", 0.5f, false}, {"1", 1.0f, false},      {"0.25", 0.25f, false},
               {"0.1", 0.0f, true},    {"2", 0.0f, true},    {"\"0.5\"", 0.0f, true}, {"null", 0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale ? c.scale : "none");
    // The scale is spliced in as raw JSON, so "0.5" with its own quotes becomes a string and null
    // a JSON null, both of which are rejected.
    Write(std::string("{\"x\":1,\"y\":2,\"width\":300,\"height\":400,\"fullscreen\":false") +
          (c.scale ? std::string(",\"renderScale\":") + c.scale : "") + "}");
    LogCapture log;
    // A rejected scale reads as 0, the same as a missing key, while the other five values must
    // survive.
    EXPECT_EQ(ReadWindowPlacement(file()), (WindowPlacement{1, 2, 300, 400, false, c.read}));
    EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
  }
}

TEST_F(WindowPlacementTest, AFolderThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
  ASSERT_TRUE(WriteWindowPlacement(file(), {1, 2, 300, 400, false}));
  // A folder in the way makes opening the temporary fail even for a user whom file permissions
  // would not stop.
  fs::create_directory(dir_ / "window.json.new");  // the temporary's name is taken by a folder
  LogCapture log;
  EXPECT_FALSE(WriteWindowPlacement(file(), {5, 6, 700, 800, false}));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(ReadWindowPlacement(file()), (WindowPlacement{1, 2, 300, 400, false}));
}

}  // namespace
}  // namespace crumble::desktop
