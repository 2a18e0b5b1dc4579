// The menu's arena switch through the real program: the press is stored and the floor changes at
// once; --arena on the command line fixes the floor for the whole run.
#include <gtest/gtest.h>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

RunResult RunScript(const TempDir& save, const std::string& text, std::vector<std::string> extra = {}) {
  const std::filesystem::path script = save.path() / "arena.script";
  WriteFile(script, text);
  std::vector<std::string> args = {"--headless", "--script", script.string(), "--save-dir",
                                   save.path().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunCrumble(args);
}

TEST(ArenaSwitchEndToEnd, ThePressStoresThePathRunAndTheNextLoadLaysItsGrid) {
  TempDir save("arena");
  const RunResult run = RunScript(save, R"(wait 0.5
expect-visible Arena/Layer0
expect-hidden PathArena
expect-text arenaButton/label HEX
click arenaButton
wait 0.5
pref Arena
expect-hidden Arena
expect-visible PathArena
expect-text arenaButton/label PATH
# the grid rises once play begins
click startButton
wait 5
expect-visible PathArena/Tiles
quit
)");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "pref Arena=path\n");
  EXPECT_EQ(TextPref(ReadPrefs(save.path()), "Arena"), "path");

  // The next run remembers it, and the switch brings the hexagons back.
  const RunResult again = RunScript(save, R"(wait 0.5
expect-visible PathArena
click arenaButton
wait 0.5
pref Arena
expect-visible Arena/Layer0
quit
)");
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  EXPECT_EQ(again.out, "pref Arena=hex\n");
}

TEST(ArenaSwitchEndToEnd, TheCommandLinesArenaWinsOverTheStoredChoice) {
  TempDir save("fixed");
  WritePrefs(save.path(), {{"Arena", std::string("path")}});
  const RunResult run = RunScript(save, R"(wait 0.5
expect-visible Arena/Layer0
expect-hidden PathArena
expect-text arenaButton/label HEX
click arenaButton
quit
)",
                                  {"--arena", "hex"});
  // The switch shows the arena but cannot change it: the click is refused.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("script:5: expected arenaButton to take a click"), std::string::npos) << run.err;
  EXPECT_EQ(TextPref(ReadPrefs(save.path()), "Arena"), "path") << "the stored choice is left alone";
}

}  // namespace
}  // namespace crumble::testing
