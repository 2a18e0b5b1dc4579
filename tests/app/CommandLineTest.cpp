/*
 * Checks how the command line becomes options or a refusal, and where the save and cache folders
 * lie by default. An exit code of -1 means the program should carry on with the parsed options, 0
 * that it is done, and 2 that the arguments were refused. Tests that only need the result go
 * through a helper that swallows the output, while those that compare the message call the parser
 * directly. The folder test changes the environment of the whole process, so it saves the
 * variables first and puts them back at the end.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace crumble::app {
namespace {

// Adds the program name as argv[0] and discards what the parser prints. GoogleTest allows one
// capture per stream at a time, so don't call this while standard error or standard output is
// already being captured.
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

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithExitCodeTwo) {
  EXPECT_EQ(Parse(GetParam().args).exitCode, 2);
}

// Each case should be wrong in one way only: the empty screenshot name comes with --quit-after,
// and the simulation of zero rounds with a rank, so that a missing option is not what gets
// refused. The names become test names and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadCase{"UnknownOption", {"--no-such-option"}}, BadCase{"FramesNotANumber", {"--frames", "x"}},
        BadCase{"NegativeFrames", {"--frames", "-3"}}, BadCase{"FillAboveOne", {"--ad-fill", "1.5"}},
        BadCase{"SizeWithoutX", {"--size", "540"}}, BadCase{"SizeTooSmall", {"--size", "10x10"}},
        BadCase{"NowNotUtc", {"--now", "2026-12-23 13:00:00"}},
        BadCase{"NowNoSuchDay", {"--now", "2026-02-30T00:00:00Z"}},
        BadCase{"ArenaWithPath", {"--arena", "../secret"}},
        BadCase{"ScreenshotWithoutQuit", {"--screenshot", "a.png"}},
        BadCase{"SimulateWithoutRank", {"simulate", "--rounds", "3"}},
        BadCase{"FillNaN", {"--ad-fill", "nan"}}, BadCase{"LatencyNaN", {"--ad-latency", "nan"}},
        BadCase{"LatencyInfinite", {"--ad-latency", "inf"}}, BadCase{"QuitAfterNaN", {"--quit-after", "nan"}},
        BadCase{"EmptySaveDir", {"--save-dir", ""}}, BadCase{"EmptyDataDir", {"--data-dir", ""}},
        BadCase{"EmptyListingSaveDir", {"notifications", "--save-dir", ""}},
        BadCase{"EmptyScreenshot", {"--screenshot", "", "--quit-after", "1"}},
        BadCase{"ZeroRounds", {"--rounds", "0"}}, BadCase{"RoundsPastInt", {"--rounds", "2147483648"}},
        BadCase{"SimulateZeroRounds", {"simulate", "--rank", "0", "--rounds", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ReadsTheOptionsItIsGiven) {
  // 2024 is a leap year, so 29 February must be accepted, unlike the 30 February among the refused
  // cases.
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

TEST(CommandLine, ABadRoundCountIsSaidInWords) {
  for (const char* count : {"0", "2147483648", "-1", "many"}) {
    // The list is built here because the helper above throws the message away. 2147483648 is one
    // more than a 32-bit int holds.
    std::vector<const char*> args = {"crumble", "--rounds", count};
    ::testing::internal::CaptureStderr();
    const ParseResult r = ParseCommandLine(static_cast<int>(args.size()), args.data());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.exitCode, 2);
    // Comparing the whole text also proves that nothing else, such as a usage text, is printed
    // with it.
    EXPECT_EQ(err,
              std::string("crumble: --rounds takes a whole number of rounds from 1 to 2147483647, not \"") +
                  count + "\"\n");
  }
}

// The scene's share of the window: a number from 0.25 to 1, or "auto" (0); anything else is refused
// with the option named, and leaving it out leaves it unset (the window's remembered one).
TEST(CommandLine, TheRenderScaleIsAShareOfTheWindowOrAuto) {
  const struct {
    const char* text;
    std::optional<float> scale;  // unset: refused
  } cases[] = {
      {"1", 1.0f},
      {"0.25", 0.25f},
      {"0.7", 0.7f},
      {"auto", 0.0f},
      {"0.2", std::nullopt},
      {"1.01", std::nullopt},
      {"0", std::nullopt},
      {"-0.5", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"0.5x", std::nullopt},
      {"", std::nullopt},
      {"AUTO", std::nullopt},
      {"half", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--render-scale \"") + c.text + "\"");
    std::vector<const char*> args = {"crumble", "--render-scale", c.text};
    ::testing::internal::CaptureStderr();
    const ParseResult r = ParseCommandLine(static_cast<int>(args.size()), args.data());
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.scale) {
      EXPECT_EQ(r.exitCode, -1) << err;
      EXPECT_EQ(r.options.renderScale, c.scale);
    } else {
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_EQ(err,
                std::string("crumble: --render-scale takes a share of the window from 0.25 to 1, or auto, "
                            "not \"") +
                    c.text + "\"\n");
    }
  }
  // Unset must stay distinct from 0, which would ask for auto.
  EXPECT_FALSE(Parse({"--headless"}).options.renderScale.has_value());
}

// The save and the cache directories follow the same XDG rules, each with its own variable.
TEST(CommandLine, TheDefaultDirectoriesFollowTheXdgRules) {
  // Copies the value, since later changes to the environment may invalidate the pointer getenv
  // returns. An unset variable gives nullopt, which keeps it apart from an empty one.
  const auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  struct Case {
    const char* variable;
    std::filesystem::path (*dir)();
    const char* underHome;
  };
  const auto home = keep("HOME");
  const passwd* user = ::getpwuid(::getuid());
  // Stops before any variable has been changed, so there is nothing to put back on this way out.
  ASSERT_NE(user, nullptr);
  for (const Case& c : {Case{"XDG_DATA_HOME", DefaultSaveDir, ".local/share/crumble"},
                        Case{"XDG_CACHE_HOME", DefaultCacheDir, ".cache/crumble"}}) {
    SCOPED_TRACE(c.variable);
    const auto xdg = keep(c.variable);
    ::setenv("HOME", "/home/ann", 1);
    ::setenv(c.variable, "relative/data", 1);
    // The checks from here on are EXPECT, not ASSERT: a failure must not skip the restoring below.
    EXPECT_EQ(c.dir(), std::filesystem::path("/home/ann") / c.underHome)
        << "a relative " << c.variable << " is ignored";
    ::setenv(c.variable, "/data", 1);
    // HOME is still set here, so this also shows that an absolute XDG folder wins over it.
    EXPECT_EQ(c.dir(), "/data/crumble");
    ::unsetenv(c.variable);
    ::unsetenv("HOME");
    EXPECT_EQ(c.dir(), std::filesystem::path(user->pw_dir) / c.underHome)
        << "with HOME unset, the user database names the home";
    // A variable that was unset is removed again, because setting it to an empty string would not
    // be the same state.
    if (xdg)
      ::setenv(c.variable, xdg->c_str(), 1);
    else
      ::unsetenv(c.variable);
  }
  if (home)
    ::setenv("HOME", home->c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST(CommandLine, HelpExitsCleanlyAndSubcommandsAreRecognised) {
  EXPECT_EQ(Parse({"--help"}).exitCode, 0);
  const ParseResult sim = Parse({"simulate", "--rank", "14", "--rounds", "200", "--seed", "3"});
  // Options are read only once the parse is known to have succeeded.
  ASSERT_EQ(sim.exitCode, -1);
  EXPECT_EQ(sim.options.command, Command::Simulate);
  EXPECT_EQ(sim.options.simulateRank, 14);
  EXPECT_EQ(sim.options.rounds, 200);
  EXPECT_EQ(Parse({"notifications", "--save-dir", "/tmp/y"}).options.command, Command::Notifications);
}

}  // namespace
}  // namespace crumble::app
