// What a launch does, from its command line and whether a display is found: the plan main() carries
// out. The display is looked for only when a window is wanted (looking starts the video system).
#include "app/RunPlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace crumble::app {
namespace {

// Runs a table of command lines through the real parser and then PlanRun, and compares the
// resulting plan field by field. PlanRun gets the display as a callback, which lets the tests
// count how often it is asked as well as choose the answer. Replays have a test of their own,
// since they add the choice between window and headless.
struct Case {
  const char* name;
  std::vector<const char*> args;
  bool display;  // a display is there to be found
  RunMode mode;
  bool asksForDisplay;
  // Not simply the opposite of display: the script row expects it although a display is there and
  // is never looked for, while the --headless rows expect it false.
  bool noDisplay;
  bool autoplay;
  // Empty means the plan sets no number. The 3 is filled in only when no display is found and
  // neither rounds nor frames were asked for.
  std::optional<int> rounds;
  bool adsPlayToEnd;
  // Set for the watched autopilot alone; a benchmark autoplays in a window too, but must not wait.
  bool endPanelLingers;
  bool rememberWindow;
};

// Takes the list by value so that it can put the program's name in front, where argv[0] belongs.
// Whatever the parser prints is captured and dropped, to keep it out of the test log.
Options Parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "crumble");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const ParseResult r = ParseCommandLine(static_cast<int>(args.size()), args.data());
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  // Here -1 means that the parser asks for no exit; any other value would be the code to quit
  // with.
  EXPECT_EQ(r.exitCode, -1) << "the command line is a good one";
  return r.options;
}

TEST(RunPlan, FollowsFromTheOptionsAndTheDisplay) {
  using M = RunMode;
  // clang-format off
  const Case cases[] = {
      // name, args, display found | mode, display looked for, noDisplay, autoplay, rounds,
      //                             adsPlayToEnd, endPanelLingers, rememberWindow
      {"a player's window", {}, true, M::Window, true, false, false, {}, false, false, true},
      {"no display: three autoplayed rounds", {}, false, M::Headless, true, true, true, 3, true, false, false},
      {"no display, rounds asked for", {"--rounds", "5"}, false, M::Headless, true, true, true, 5, true, false, false},
      {"no display, frames asked for", {"--frames", "9"}, false, M::Headless, true, true, false, {}, true, false, false},
      {"headless never looks", {"--headless"}, true, M::Headless, false, false, false, {}, true, false, false},
      {"headless autoplay", {"--headless", "--autoplay", "--rounds", "2"}, true, M::Headless, false, false, true, 2,
       true, false, false},
      {"a script plays headless", {"--script", "s.txt"}, true, M::Headless, false, true, false, {}, true, false, false},
      {"a watched autopilot", {"--autoplay"}, true, M::Window, true, false, true, {}, true, true, true},
      {"a benchmark autoplays, quickly", {"--benchmark-frames", "100"}, true, M::Window, true, false, true, {}, true,
       false, false},
      {"a screenshot's window is not kept", {"--screenshot", "a.png", "--quit-after", "1"}, true, M::Window, true,
       false, false, {}, false, false, false},
      {"simulate", {"simulate", "--rank", "1", "--rounds", "2"}, true, M::Simulate, false, false, false, {}, true,
       false, false},
      {"notifications", {"notifications"}, true, M::Notifications, false, false, false, {}, true, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The checks below share their lines between all rows, so a failure needs the row's name.
    SCOPED_TRACE(c.name);
    int asked = 0;
    const RunPlan plan = PlanRun(Parsed(c.args), [&] {
      ++asked;
      return c.display;
    });
    EXPECT_EQ(plan.mode, c.mode);
    // Exactly once, not merely at least once, since each look starts the video system.
    EXPECT_EQ(asked, c.asksForDisplay ? 1 : 0);
    EXPECT_EQ(plan.noDisplay, c.noDisplay);
    EXPECT_EQ(plan.autoplay, c.autoplay);
    EXPECT_EQ(plan.rounds, c.rounds);
    EXPECT_EQ(plan.adsPlayToEnd, c.adsPlayToEnd);
    EXPECT_EQ(plan.endPanelLingers, c.endPanelLingers);
    EXPECT_EQ(plan.rememberWindow, c.rememberWindow);
  }
}

TEST(RunPlan, AReplayPlaysInAWindowWhenOneCanBeShown) {
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "a display" : "none");
    const RunPlan plan = PlanRun(Parsed({"replay", "run.replay"}), [&] { return display; });
    EXPECT_EQ(plan.mode, RunMode::Replay);
    EXPECT_EQ(plan.replayInWindow, display);
    EXPECT_EQ(plan.noDisplay, !display) << "the program says it replays headless";
  }
  // The callback would answer that there is a display, so the headless plan cannot come from a
  // missing one.
  int asked = 0;
  const RunPlan headless =
      PlanRun(Parsed({"replay", "--headless", "run.replay"}), [&] { return ++asked > 0; });
  EXPECT_FALSE(headless.replayInWindow);
  // Headless was asked for, so there is no missing display to report.
  EXPECT_FALSE(headless.noDisplay);
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace crumble::app
