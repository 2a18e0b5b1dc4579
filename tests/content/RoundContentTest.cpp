/*
 * Checks the loader of the bots' data from two sides. One test loads the shipped files and pins
 * the counts, order and ranges they must hold. The other takes the shipped bots.json, changes it
 * as the case asks, writes it to a temporary folder beside a generated names file and compares the
 * loader's message. Since its cases start from the shipped file, an edit to that data can break
 * them too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/DataReader.h"
#include "content/RoundContent.h"

namespace crumble::content {
namespace {

const std::filesystem::path kData = CRUMBLE_SOURCE_DIR "/data";

TEST(BotsData, TheShippedFilesLoad) {
  const BotsData d = LoadBotsData(kData);
  ASSERT_EQ(d.profiles.size(), 5u);
  EXPECT_EQ(d.labels, (std::vector<std::string>{"bronze", "silver", "gold", "diamond", "challenger"}));
  EXPECT_EQ(d.setProfileAll, nullptr);
  EXPECT_EQ(d.spawnPoints.size(), 20u);  // twenty bots a round
  EXPECT_EQ(d.names.size(), 800u);
  EXPECT_EQ(d.names.front(), "Aaliyah");
  for (const BotProfileRef& p : d.profiles) EXPECT_TRUE(p->boundConsiousness);
  // Higher levels hold on longer before a bot gives up and runs off: the profiles are in rank order.
  for (std::size_t i = 1; i < d.profiles.size(); ++i)
    EXPECT_GT(d.profiles[i]->maxSuicideTime, d.profiles[i - 1]->maxSuicideTime) << d.labels[i];
  // Wandering bots are the easy ones: only Bronze mixes them in, and they never outnumber the others.
  EXPECT_GT(d.profiles[0]->wanderingShare, 0.0f);
  EXPECT_LE(d.profiles[0]->wanderingShare, 0.5f);
  for (std::size_t i = 1; i < d.profiles.size(); ++i)
    EXPECT_EQ(d.profiles[i]->wanderingShare, 0.0f) << d.labels[i];
}

// A data folder holding a changed copy of the shipped bots.json and a names file of `names` lines.
struct BadCase {
  const char* name;
  // Edits the parsed JSON in place before it is written out; the case about names alone leaves it
  // as it is.
  std::function<void(nlohmann::json&)> change;
  // The cases about bots.json use 680, the smallest count the loader takes, so the names cause no
  // error of their own; 679 falls short by one.
  int names;
  const char* message;  // "" for a file that loads
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadBotsDataTest : public ::testing::TestWithParam<BadCase> {
 protected:
  // The process id in the folder's name keeps test processes running side by side from overwriting
  // each other's files.
  BadBotsDataTest()
      : dir_(std::filesystem::temp_directory_path() / ("crumble-bots-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~BadBotsDataTest() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_P(BadBotsDataTest, NamesTheFileTheKeyPathAndWhatIsWrong) {
  const BadCase& c = GetParam();
  std::ifstream in(kData / "bots.json");
  nlohmann::json bots = nlohmann::json::parse(in);
  c.change(bots);
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir_ / "bots.json") << bots.dump();
  std::ofstream names(dir_ / "bot-names.txt");
  for (int i = 0; i < c.names; ++i) names << "Name" << i << "\r\n";
  // Closed by hand because the stream is still in scope during the load; without this some names
  // could still sit in its buffer and the count would come out short.
  names.close();
  // Stays empty when nothing is thrown, which is what a case with an empty message expects.
  std::string error;
  try {
    (void)LoadBotsData(dir_);
  } catch (const DataError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadBotsDataTest,
    ::testing::Values(
        BadCase{"OverrideOfTheFive", [](nlohmann::json& b) { b["setProfileAll"] = "gold"; }, 680, ""},
        BadCase{"OverrideOfNoProfile", [](nlohmann::json& b) { b["setProfileAll"] = "platinum"; }, 680,
                "bots.json: setProfileAll: names no profile: \"platinum\""},
        BadCase{"FourProfiles", [](nlohmann::json& b) { b["profiles"].erase(4); }, 680,
                "bots.json: profiles: expected at least 5 elements, found 4"},
        BadCase{"RangeTheWrongWayRound",
                [](nlohmann::json& b) {
                  // Both ends are set, so the range is reversed (30 down to 1) whatever the
                  // shipped values are.
                  b["profiles"][1]["suicide"]["minSuicideTime"] = 30.0;
                  b["profiles"][1]["suicide"]["maxSuicideTime"] = 1.0;
                },
                680, "bots.json: profiles[1].suicide.maxSuicideTime: must not be below minSuicideTime"},
        BadCase{"MissingBound", [](nlohmann::json& b) { b["profiles"][2].erase("bound"); }, 680,
                "bots.json: profiles[2].bound: missing required key"},
        BadCase{"WanderingShareAboveOne",
                [](nlohmann::json& b) { b["profiles"][3]["brain"]["wandering"] = 1.5; }, 680,
                "bots.json: profiles[3].brain.wandering: expected a number from 0 to 1, found 1.5"},
        BadCase{"TooFewNames", [](nlohmann::json&) {}, 679,
                "bot-names.txt: holds 679 names, needs at least 680 (the English names first)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble::content
