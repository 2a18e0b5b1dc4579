// Leak check: the sanitizer-built crumble plays autoplayed rounds to the end and LeakSanitizer (part
// of AddressSanitizer on Linux) finds nothing left at exit. Only meaningful in the sanitizer build
// (the asan preset), where this test program and crumble are both built with it; skipped elsewhere.
//
// 200 rounds in all: ten processes of kRounds each, with their own seeds and paths (plain rounds,
// tripling videos, the path arena), so that CTest runs them side by side. A sanitizer round costs
// about 4 s of one core; 200 rounds in one process took 13.5 minutes of CPU. Leaks are found at exit
// whatever the number of rounds, and memory that grows while still held is the soak benchmark's
// business. CRUMBLE_LEAK_ROUNDS=200 runs one long process by hand:
//   CRUMBLE_LEAK_ROUNDS=200 build/asan/tests/test_app --gtest_filter='*LeakCheck*Hex1'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/RunCrumble.h"

namespace crumble {
namespace {

constexpr int kRounds = 20;  // ten cases: 200 rounds

struct LeakCase {
  const char* what;
  std::vector<std::string> args;
};

void PrintTo(const LeakCase& c, std::ostream* os) {
  *os << c.what;
}

class LeakCheck : public ::testing::TestWithParam<LeakCase> {};

TEST_P(LeakCheck, AutoplayedRoundsLeaveNothingBehind) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "LeakSanitizer runs only in the sanitizer build (cmake --preset asan)";
#endif
  int rounds = kRounds;
  if (const char* env = std::getenv("CRUMBLE_LEAK_ROUNDS"); env && std::atoi(env) > 0)
    rounds = std::atoi(env);
  testing::TempDir save("leak");
  std::vector<std::string> args = {"--headless",           "--autoplay", "--rounds",
                                   std::to_string(rounds), "--save-dir", save.path().string()};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const testing::RunResult run = testing::RunCrumble(args);
  EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ERROR: AddressSanitizer"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error:"), std::string::npos) << run.err;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::Lines(run.out).size(), static_cast<std::size_t>(rounds) + 1)
      << "the seed, then each round: " << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeakCheck,
    ::testing::Values(LeakCase{"Hex1", {"--seed", "1"}}, LeakCase{"Hex4", {"--seed", "4"}},
                      LeakCase{"Hex5", {"--seed", "5"}}, LeakCase{"Hex6", {"--seed", "6"}},
                      LeakCase{"Hex9", {"--seed", "9"}}, LeakCase{"Hex10", {"--seed", "10"}},
                      LeakCase{"TriplingVideos2", {"--seed", "2", "--autoplay-x3"}},
                      LeakCase{"TriplingVideos7", {"--seed", "7", "--autoplay-x3"}},
                      LeakCase{"PathArena3", {"--seed", "3", "--arena", "path"}},
                      LeakCase{"PathArena8", {"--seed", "8", "--arena", "path"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace crumble
