// The program's command line as a tool sees it: help, bad options, a save directory it cannot make,
// a broken data file. Exit code 2 always comes with a line that says what to fix.
#include <gtest/gtest.h>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

TEST(CommandLineEndToEnd, HelpExitsZeroAndListsTheOptions) {
  const RunResult run = RunCrumble({"--help"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const char* option :
       {"--headless", "--seed", "--save-dir", "--data-dir", "--frames", "--autoplay", "--autoplay-x3",
        "--rounds", "--ad-fill", "--ad-latency", "--screenshot", "--quit-after", "--size",
        "--benchmark-frames", "--now", "--arena", "--script", "simulate", "notifications"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option << " is not in the help:\n" << run.out;
}

struct BadArguments {
  const char* name;
  std::vector<std::string> args;
  const char* says;  // what the first line of standard error holds
};

void PrintTo(const BadArguments& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineRefuses : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CommandLineRefuses, WithExitCodeTwoAndSaysWhy) {
  TempDir save("refused");
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--save-dir", save.path().string()});
  const RunResult run = RunCrumble(args);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find(GetParam().says), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_FALSE(std::filesystem::exists(save.path() / "prefs.sqlite3")) << "nothing was played";
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefuses,
    ::testing::Values(
        BadArguments{"UnknownOption", {"--headless", "--bogus"}, "--bogus"},
        BadArguments{"BadNow", {"--headless", "--now", "yesterday"}, "--now"},
        BadArguments{"ArenaOutsideTheFolder", {"--headless", "--arena", "../secret"}, "--arena"},
        BadArguments{"MissingArena", {"--headless", "--frames", "1", "--arena", "moon"}, "arenas/moon.json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineEndToEnd, ASaveDirectoryThatCannotBeMadeExitsTwoWithOneLine) {
  TempDir root("nosave");
  WriteFile(root.path() / "file", "not a folder");
  const std::filesystem::path save = root.path() / "file" / "save";
  const RunResult run = RunCrumble({"--headless", "--frames", "1", "--save-dir", save.string()});
  EXPECT_EQ(run.exitCode, 2);
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find(save.string()), std::string::npos) << lines[0];
}

// A copy of data/ with one value of one file replaced.
struct BrokenData {
  const char* name;
  const char* file;     // under data/
  const char* pointer;  // JSON pointer of the value replaced
  const char* keyPath;  // how the message names it
};

void PrintTo(const BrokenData& c, std::ostream* os) {
  *os << c.name;
}

class BrokenDataFile : public ::testing::TestWithParam<BrokenData> {};

TEST_P(BrokenDataFile, StopsStartUpNamingTheFileAndTheKey) {
  TempDir root("data");
  const std::filesystem::path data = root.path() / "data";
  std::filesystem::copy(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", data,
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path file = data / GetParam().file;
  nlohmann::json json = nlohmann::json::parse(ReadFile(file));
  const nlohmann::json::json_pointer at(GetParam().pointer);
  ASSERT_TRUE(json.contains(at)) << GetParam().pointer;
  json[at] = "broken";
  WriteFile(file, json.dump(2));

  const std::filesystem::path save = root.path() / "save";
  const RunResult run =
      RunCrumble({"--headless", "--frames", "1", "--data-dir", data.string(), "--save-dir", save.string()});
  EXPECT_EQ(run.exitCode, 2);
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_NE(lines[0].find(std::string(GetParam().file) + ": " + GetParam().keyPath), std::string::npos)
      << lines[0];
  EXPECT_FALSE(std::filesystem::exists(save / "prefs.sqlite3"))
      << "nothing is kept from a run that never began";
}

// The path run's file counts even when the menu shows the hexagons: both arenas are read at start-up.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDataFile,
    ::testing::Values(BrokenData{"Tuning", "tuning.json", "/controller/speed", "controller.speed"},
                      BrokenData{"PathArena", "arenas/path.json", "/grid/rows", "grid.rows"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble::testing
