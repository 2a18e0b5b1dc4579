// The rate prompt through the real program: the third session asks, Yes then Rate opens the store
// page, and the run leaves its answer, its reports and the comeback notifications behind.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "RunCrumble.h"
#include "platform/services/Clock.h"

namespace crumble::testing {
namespace {

constexpr const char* kNow = "2026-05-01T10:00:00Z";
// The sum 1 + 0.5 + 0.5 of the script's wait lines; change a wait and this must change too, since
// the quit time is worked out from it.
constexpr double kScriptSeconds = 2.0;  // the waits of the script below

std::string ApplicationId() {
  const auto settings =
      nlohmann::json::parse(ReadFile(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data" / "settings.json"));
  return settings.at("application_id").get<std::string>();
}

// Keeps the log's order, so the caller checks the sequence of reports as well as their content. A
// rate_us event carries its params as JSON text, which ordered_json dumps in the order the keys
// were logged; other events count only if their name contains "Rate" with a capital R, and are
// kept by service and name alone.
std::vector<std::string> RateReports(const std::vector<nlohmann::ordered_json>& analytics) {
  std::vector<std::string> out;
  for (const nlohmann::ordered_json& line : analytics) {
    const std::string event = line.value("event", "");
    if (event == "rate_us")
      out.push_back(line.value("service", "") + " rate_us " + line["params"].dump());
    else if (event.find("Rate") != std::string::npos)
      out.push_back(line.value("service", "") + " " + event);
  }
  return out;
}

TEST(RateEndToEnd, YesThenRateOnTheThirdSessionRatesOpensTheStoreAndSchedulesTheComebacks) {
  TempDir save("rate");
  // The seeded count comes back in the expected show_reason below, so the two must change
  // together.
  WritePrefs(save.path(), {{"SessionsCount", std::int64_t{3}}});
  const std::filesystem::path script = save.path() / "rate.script";
  WriteFile(script, R"(wait 1
expect-visible askPanel
expect-hidden ratePanel
click yesButton
wait 0.5
expect-hidden askPanel
expect-visible ratePanel
click rateButton
wait 0.5
expect-hidden ratePanel
quit
)");
  const RunResult run = RunCrumble(
      {"--headless", "--now", kNow, "--script", script.string(), "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  EXPECT_EQ(IntPref(ReadPrefs(save.path()), "Rated"), 1);
  const std::vector<std::string> expected = {
      "engine AskRatePressed_YES", "social AskRatePressed_YES", "engine RateYesPressed",
      "social RateYesPressed", R"(statistics rate_us {"show_reason":"3th session","rate_result":"rated"})"};
  EXPECT_EQ(RateReports(ReadAnalytics(save.path())), expected);
  const std::vector<std::string> errLines = Lines(run.err);
  // Counted rather than compared whole, as standard error may hold other lines; exactly one match
  // also catches a page opened twice.
  EXPECT_EQ(std::count(errLines.begin(), errLines.end(), "open market://details?id=" + ApplicationId()), 1)
      << run.err;

  // A second process on the same save folder: it can list only what the first run left on disk.
  const RunResult listed = RunCrumble({"notifications", "--save-dir", save.path().string()});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  // One notification for the same day plus one for each of the next seven days.
  ASSERT_EQ(lines.size(), 8u) << listed.out;
  static const std::regex kLine(R"(due=(\S+) icon=(skull|heart) title=.+ body=.+)");
  std::vector<UtcTime> due;
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
    const std::optional<UtcTime> at = ParseUtc(m[1].str());
    ASSERT_TRUE(at) << line;
    due.push_back(*at);
    // The loop variable is a reference into the vector, so comparing addresses picks out the first
    // line.
    EXPECT_EQ(m[2], &line == &lines.front() ? "skull" : "heart") << line;
  }
  // The quit moment is the start plus the script's game seconds (give or take a frame's rounding to
  // whole seconds); the first comes 15 minutes after it, the others one to seven days after it.
  using namespace std::chrono;
  // Worked back from the first notification: a start at 10:00:00 and 2 s of script put the quit
  // near 10:00:02 and the first due time near 10:15:02. The day gaps are then checked exactly
  // against this same moment.
  const UtcTime quit = due[0] - minutes(15);
  const UtcTime scripted = *ParseUtc(kNow) + duration_cast<microseconds>(duration<double>(kScriptSeconds));
  EXPECT_LE(abs(duration_cast<milliseconds>(quit - scripted).count()), 1000) << "first due " << lines[0];
  // The index doubles as the day number, which relies on the listing being in order of due time.
  for (std::size_t day = 1; day < due.size(); ++day)
    EXPECT_EQ(due[day] - quit, hours(24) * static_cast<int>(day)) << lines[day];
}

TEST(RateEndToEnd, TheSecondSessionDoesNotAsk) {
  TempDir save("norate");
  WritePrefs(save.path(), {{"SessionsCount", std::int64_t{2}}});
  const std::filesystem::path script = save.path() / "norate.script";
  WriteFile(script, "wait 1\nexpect-hidden askPanel\nexpect-visible startButton\nquit\n");
  const RunResult run = RunCrumble(
      {"--headless", "--now", kNow, "--script", script.string(), "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // The key must be absent altogether; a stored 0 would fail here.
  EXPECT_EQ(IntPref(ReadPrefs(save.path()), "Rated"), std::nullopt);
}

}  // namespace
}  // namespace crumble::testing
