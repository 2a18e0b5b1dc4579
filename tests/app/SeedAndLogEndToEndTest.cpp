// What a run prints and keeps: the seed it plays (fresh at every launch unless given, printed so the
// run can be played again), result lines alone on standard output, nothing on standard error when
// all is well, and the game's own log lines in crumble.log of the save directory.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/RunCrumble.h"

namespace crumble::testing {
namespace {

// The rivals named in the pending notifications of a save directory, soonest first.
std::vector<std::string> Rivals(const std::filesystem::path& save) {
  const RunResult list = RunCrumble({"notifications", "--save-dir", save.string()});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> names;
  static const std::regex kTitle(R"(title=(\S+) challenges you)");
  for (const std::string& line : Lines(list.out)) {
    std::smatch m;
    if (std::regex_search(line, m, kTitle)) names.push_back(m[1]);
  }
  EXPECT_FALSE(names.empty()) << list.out;
  return names;
}

std::vector<std::string> RivalsOfALaunch(const std::vector<std::string>& extra) {
  TempDir save("rivals");
  std::vector<std::string> args = {"--headless", "--frames", "150", "--save-dir", save.path().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult run = RunCrumble(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return Rivals(save.path());
}

TEST(SeedEndToEnd, LaunchesWithoutASeedMeetOtherRivalsAndOneSeedTheSameOnes) {
  EXPECT_NE(RivalsOfALaunch({}), RivalsOfALaunch({}));
  EXPECT_EQ(RivalsOfALaunch({"--seed", "5"}), RivalsOfALaunch({"--seed", "5"}));
}

// An autoplayed run with no seed given: its printed seed plays the same rounds again.
TEST(SeedEndToEnd, TheSeedPrintedFirstReplaysTheRun) {
  TempDir first("seed1"), again("seed2");
  const RunResult run =
      RunCrumble({"--headless", "--autoplay", "--rounds", "3", "--save-dir", first.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "") << "nothing on standard error when all is well";
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, std::regex(R"(seed=(\d+))"))) << lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("round " + std::to_string(i) + ": ", 0), 0u) << lines[i];

  const RunResult replay = RunCrumble(
      {"--headless", "--autoplay", "--rounds", "3", "--seed", m[1], "--save-dir", again.path().string()});
  EXPECT_EQ(replay.out, run.out);
}

TEST(SeedEndToEnd, SimulatePrintsItsSeedAndItsResultAlone) {
  const RunResult run =
      RunCrumble({"simulate", "--arena", "path", "--rank", "0", "--rounds", "2", "--jobs", "2"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(seed=\d+)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(wins=\d+ losses=\d+ mean_seconds=\d+\.\d\d)")))
      << lines[1];
}

// The game's own lines go to the save directory's log, and to standard error only when asked.
TEST(LogEndToEnd, TheGamesLinesGoToItsLogFileAndToStandardErrorOnlyWhenVerbose) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    TempDir save("log");
    std::vector<std::string> args = {"--headless", "--frames",          "150", "--arena", "path",
                                     "--save-dir", save.path().string()};
    if (verbose) args.push_back("--verbose");
    const RunResult run = RunCrumble(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = ReadFile(save.path() / "crumble.log");
    EXPECT_NE(log.find("Claimable\n"), std::string::npos) << log.substr(0, 500);
    EXPECT_EQ(run.err.find("Claimable") != std::string::npos, verbose) << run.err.substr(0, 500);
  }
}

// A warning a person must read still reaches standard error, and the log keeps it too.
TEST(LogEndToEnd, WarningsStillReachStandardError) {
  TempDir save("warn");
  WritePrefs(save.path(), {{"SoundsOn", std::string("loud")}});
  const RunResult run = RunCrumble({"--headless", "--frames", "150", "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("\"SoundsOn\""), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Claimable"), std::string::npos);
  EXPECT_NE(ReadFile(save.path() / "crumble.log").find("\"SoundsOn\""), std::string::npos);
}

}  // namespace
}  // namespace crumble::testing
