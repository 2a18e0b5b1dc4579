// Focus through the real program: a round left while the player runs for the water waits, however
// long the player is away, and goes on where it was on return.
#include <gtest/gtest.h>

#include "RunCrumble.h"

namespace crumble::testing {
namespace {

TEST(FocusEndToEnd, ARoundLeftMidRunWaitsForThePlayerAndGoesOnOnReturn) {
  TempDir save("focus");
  const std::filesystem::path script = save.path() / "focus.script";
  // Running one way for long enough leaves any floor: away for a minute the player would have
  // drowned many times over; back, the same run ends in the water within seconds.
  WriteFile(script, R"(wait 1
click startButton
steer 1 0
wait 0.5
expect-hidden Loose/continueBtn
focus lost
wait 60
focus gained
expect-hidden Loose/continueBtn
wait 30
expect-visible Loose/continueBtn
quit
)");
  const RunResult run = RunCrumble(
      {"--headless", "--seed", "3", "--script", script.string(), "--save-dir", save.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

}  // namespace
}  // namespace crumble::testing
