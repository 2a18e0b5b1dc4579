#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace crumble::app {
namespace {

ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "crumble");
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  ParseResult r = ParseCommandLine(static_cast<int>(args.size()), args.data());
  ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  return r;
}

struct BadCase {
  const char* name;
  std::vector<const char*> args;
};

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithExitCodeTwo) {
  EXPECT_EQ(Parse(GetParam().args).exitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
                         ::testing::Values(BadCase{"UnknownOption", {"--no-such-option"}},
                                           BadCase{"FramesNotANumber", {"--frames", "x"}},
                                           BadCase{"NegativeFrames", {"--frames", "-3"}},
                                           BadCase{"FillAboveOne", {"--ad-fill", "1.5"}},
                                           BadCase{"SizeWithoutX", {"--size", "540"}},
                                           BadCase{"SizeTooSmall", {"--size", "10x10"}},
                                           BadCase{"NowNotUtc", {"--now", "2026-12-23 13:00:00"}},
                                           BadCase{"NowNoSuchDay", {"--now", "2026-02-30T00:00:00Z"}},
                                           BadCase{"ArenaWithPath", {"--arena", "../secret"}},
                                           BadCase{"ScreenshotWithoutQuit", {"--screenshot", "a.png"}},
                                           BadCase{"SimulateWithoutRank", {"simulate", "--rounds", "3"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsTheOptionsItIsGiven) {
  const ParseResult r =
      Parse({"--headless", "--seed", "7", "--save-dir", "/tmp/x", "--frames", "600", "--size", "720x1280",
             "--now", "2024-02-29T23:59:59Z", "--autoplay-x3", "--rounds", "5"});
  ASSERT_EQ(r.exitCode, -1);
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.saveDir, "/tmp/x");
  EXPECT_EQ(r.options.frames, 600);
  EXPECT_EQ(r.options.width, 720);
  EXPECT_EQ(r.options.height, 1280);
  EXPECT_TRUE(r.options.autoplay) << "the tripling autopilot is an autopilot";
  EXPECT_EQ(r.options.rounds, 5);
}

TEST(CommandLine, HelpExitsCleanlyAndSubcommandsAreRecognised) {
  EXPECT_EQ(Parse({"--help"}).exitCode, 0);
  const ParseResult sim = Parse({"simulate", "--rank", "14", "--rounds", "200", "--seed", "3"});
  ASSERT_EQ(sim.exitCode, -1);
  EXPECT_EQ(sim.options.command, Command::Simulate);
  EXPECT_EQ(sim.options.simulateRank, 14);
  EXPECT_EQ(sim.options.rounds, 200);
  EXPECT_EQ(Parse({"notifications", "--save-dir", "/tmp/y"}).options.command, Command::Notifications);
}

}  // namespace
}  // namespace crumble::app
