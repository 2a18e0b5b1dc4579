// A save with values the game never writes itself: the program plays a round on with a sound value,
// says so in one log line naming the key, and leaves that value and every other key as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/RunCrumble.h"

namespace crumble {
namespace {

using testing::PrefValue;

struct BadValue {
  const char* what;
  const char* key;
  PrefValue value;
  const char* logged;  // part of the one line about the key
};

void PrintTo(const BadValue& c, std::ostream* os) {
  *os << c.what;
}

class BadStore : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadStore, PlaysARoundWithOneLineAndKeepsTheSave) {
  const BadValue& c = GetParam();
  testing::TempDir save("badstore");
  // Keys an autoplayed round does not write, to see that nothing else is touched.
  std::map<std::string, PrefValue> before = {{"Skin3Bought", std::int64_t{1}},
                                             {"Rated", std::int64_t{1}},
                                             {"NamesOn", std::int64_t{1}},
                                             {"PlayerName", std::string("Ada")}};
  before[c.key] = c.value;
  testing::WritePrefs(save.path(), before);

  const testing::RunResult run =
      testing::RunCrumble({"--headless", "--autoplay", "--rounds", "1", "--save-dir", save.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::Lines(run.out).size(), 2u) << "the seed and one round: " << run.out;

  const std::vector<std::string> errLines = testing::Lines(run.err);
  const auto aboutKey = std::count_if(errLines.begin(), errLines.end(), [&](const std::string& line) {
    return line.find(std::string("\"") + c.key + "\"") != std::string::npos ||
           line.find("ignored") != std::string::npos;
  });
  EXPECT_EQ(aboutKey, 1) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find(c.logged), std::string::npos) << run.err.substr(0, 2000);
  for (const std::string& line : errLines)
    EXPECT_LT(line.size(), 400u) << "one short line, not the value itself";

  const std::map<std::string, PrefValue> after = testing::ReadPrefs(save.path());
  for (const auto& [key, value] : before) {
    ASSERT_TRUE(after.count(key)) << key << " is gone";
    EXPECT_TRUE(after.at(key) == value) << key << " was overwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStore,
    ::testing::Values(
        BadValue{"LongName", "PlayerName", std::string(100000, 'n'), "too long"},
        BadValue{"InvalidUtf8Name", "PlayerName",
                 std::string("Ad\xFF\xFE"
                             "a"),
                 "not valid UTF-8"},
        BadValue{"ControlCharactersInName", "PlayerName", std::string("Ada\x1B[2J\a"), "control characters"},
        BadValue{"EmptyName", "PlayerName", std::string(), "empty"},
        BadValue{"TextForASwitch", "SoundsOn", std::string("loud"), "not an integer"},
        BadValue{"FractionForASwitch", "NamesOn", 0.5, "ignored 1 entries"},
        BadValue{"UnknownLook", "currentSkinName", std::string("no_such_look"), "names no look"},
        BadValue{"LongJunkLook", "currentSkinName", std::string(100000, '\x01'), "names no look"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace crumble
