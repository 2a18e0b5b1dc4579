// Autoplayed rounds through the real program: what a save directory holds afterwards, and that one
// seed replays the same run.
#include <gtest/gtest.h>

#include <regex>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

struct RoundLine {
  int round = 0;
  bool win = false;
  int money = 0;
  int rank = 0;
};

// The round lines of an autoplayed run, after the seed line that opens its output.
std::vector<RoundLine> ParseRoundLines(const std::string& out, const std::string& seed) {
  static const std::regex kLine(
      R"(round (\d+): (win|lose) bots_left=\d+ money=(-?\d+) rank=(-?\d+) seconds=\d+\.\d\d)");
  std::vector<RoundLine> rounds;
  std::vector<std::string> lines = Lines(out);
  if (lines.empty() || lines.front() != "seed=" + seed) {
    ADD_FAILURE() << "the output does not open with seed=" << seed << ": " << out;
    return rounds;
  }
  lines.erase(lines.begin());
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      ADD_FAILURE() << "not a round line: " << line;
      continue;
    }
    rounds.push_back({std::stoi(m[1]), m[2] == "win", std::stoi(m[3]), std::stoi(m[4])});
  }
  return rounds;
}

// One analytics line as a short readable signature, for the round's own events; empty otherwise.
std::string RoundSignature(const nlohmann::ordered_json& line) {
  const std::string service = line.value("service", "");
  if (line.value("upload", false)) return service + " upload";
  const std::string event = line.value("event", "");
  if (event == "roundsPlayed" || event == "win" || event == "lose") {
    std::string s = service + " " + event;
    if (line.contains("value")) s.append(" ").append(line["value"].dump());
    return s;
  }
  if (event == "level_finish") {
    const nlohmann::ordered_json& p = line["params"];
    return service + " level_finish count=" + p.value("level_count", nlohmann::ordered_json()).dump() +
           " result=" + p.value("result", std::string("?"));
  }
  return {};
}

TEST(RoundEndToEnd, FiveAutoplayedRoundsLeaveTheirSumsAndEachRoundsEventsInOrder) {
  TempDir save("rounds");
  const RunResult run = RunCrumble(
      {"--headless", "--autoplay", "--rounds", "5", "--seed", "7", "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<RoundLine> rounds = ParseRoundLines(run.out, "7");
  ASSERT_EQ(rounds.size(), 5u) << run.out;

  int wins = 0, losses = 0;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const RoundLine& r = rounds[i];
    const int k = static_cast<int>(i) + 1;
    EXPECT_EQ(r.round, k);
    (r.win ? wins : losses)++;
    // The printed totals run on round by round.
    EXPECT_EQ(r.money, 100 * wins + 50 * losses) << "round " << k;
    EXPECT_EQ(r.rank, wins) << "round " << k;
    const std::string result = r.win ? "win" : "lose";
    expected.insert(
        expected.end(),
        {"engine roundsPlayed", "social roundsPlayed " + std::to_string(k), "engine " + result,
         "social " + result, "statistics level_finish count=" + std::to_string(k) + " result=" + result,
         "statistics upload"});
  }

  const auto prefs = ReadPrefs(save.path());
  EXPECT_EQ(IntPref(prefs, "SessionsCount"), 5);
  EXPECT_EQ(IntPref(prefs, "Money"), 100 * wins + 50 * losses);
  EXPECT_EQ(IntPref(prefs, "Rank"), wins);

  std::vector<std::string> seen;
  for (const nlohmann::ordered_json& line : ReadAnalytics(save.path()))
    if (std::string s = RoundSignature(line); !s.empty()) seen.push_back(s);
  EXPECT_EQ(seen, expected);
}

TEST(RoundEndToEnd, OneSeedReplaysTheSameOutputAndAnalytics) {
  std::string out[2], analytics[2];
  for (int i = 0; i < 2; ++i) {
    TempDir save("replay");
    const RunResult run = RunCrumble(
        {"--headless", "--autoplay", "--rounds", "3", "--seed", "23", "--save-dir", save.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    out[i] = run.out;
    analytics[i] = ReadFile(save.path() / "analytics.jsonl");
  }
  EXPECT_EQ(ParseRoundLines(out[0], "23").size(), 3u) << out[0];
  EXPECT_FALSE(analytics[0].empty());
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(analytics[0], analytics[1]);
}

// A lost round watched to its end: the panel comes back when the bots are done, and Continue plays on.
// Seed 34 on the path loses its first round with a bot still standing when Continue is pressed at once.
TEST(RoundEndToEnd, AWatchedLossFollowsTheSurvivorsToTheEndAndPlaysOn) {
  TempDir save("watch");
  const RunResult run = RunCrumble({"--headless", "--autoplay-watch", "--arena", "path", "--rounds", "2",
                                    "--seed", "34", "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "seed=34");
  lines.erase(lines.begin());
  // Watched to its end: at most the winning bot still stands.
  EXPECT_TRUE(std::regex_search(lines[0], std::regex("^round 1: lose bots_left=[01] money=50 "))) << lines[0];
  EXPECT_EQ(lines[1].rfind("round 2: ", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace crumble::testing
