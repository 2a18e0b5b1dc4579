/*
 * Writes small source trees to a temporary folder, runs the layering check on them and compares
 * the problems it reports. Each case holds its files, the loops it accepts, the layer order and
 * the start of each expected problem. The fixture creates the tree before the test body and
 * removes it afterwards, so a case depends on nothing but its own row.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "Layering.h"

namespace fs = std::filesystem;

namespace {

// The path is relative to the case's root, and its folders are created on demand.
struct File {
  const char* path;
  const char* text;
};

struct Case {
  const char* name;
  std::vector<File> files;
  std::set<layering::Cycle> known;
  std::vector<std::string> problems;  // each expected problem starts with one of these, in order
  // Empty by default, which leaves the layer order unchecked for cases about the other rules.
  layering::Layers layers = {};
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class LayeringTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The case name and process id keep test processes running at the same time out of each
    // other's trees.
    root_ = fs::temp_directory_path() /
            ("layering-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same id may have left, as extra files would add
    // includes.
    fs::remove_all(root_);
    for (const auto& file : GetParam().files) {
      fs::create_directories((root_ / file.path).parent_path());
      // The temporary stream closes at the end of the statement, so the text is on disk before
      // Check reads it.
      std::ofstream(root_ / file.path) << file.text;
    }
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_P(LayeringTest, ReportsWhatBreaksTheLayers) {
  const auto report = layering::Check(root_, GetParam().known, GetParam().layers);
  // The sizes must match before the loop, which indexes the expected list by the reported one.
  ASSERT_EQ(report.problems.size(), GetParam().problems.size()) << testing::PrintToString(report.problems);
  for (std::size_t i = 0; i < report.problems.size(); ++i) {
    // rfind from position 0 can match only at the start, so a row may leave out the tail of a long
    // message.
    EXPECT_EQ(report.problems[i].rfind(GetParam().problems[i], 0), 0u) << report.problems[i];
  }
}

const Case kCases[] = {
    {"clean",
     {{"platform/engine/World.h", "#include <vector>\n#include \"platform/engine/Handle.h\"\n"},
      {"platform/engine/Handle.h", ""},
      {"arena/Hex.cpp", "#include \"Hex.h\"\n#include \"platform/engine/World.h\"\n"},
      {"app/main.cpp", "#include \"platform/desktop/Window.h\"\n#include \"arena/Hex.h\"\n"}},
     {},
     {}},
    {"runtime_includes_game",
     {{"platform/engine/World.cpp", "#include \"arena/Hex.h\"\n"}, {"arena/Hex.h", ""}},
     {},
     {"platform/engine/World.cpp:1: the runtime includes game code"}},
    {"game_includes_window",
     {{"arena/Hex.cpp", "\n  #  include \"platform/desktop/SceneRenderer.h\"\n"}},
     {},
     {"arena/Hex.cpp:2: only the program includes the window's code"}},
    {"new_loop",
     {{"core/A.cpp", "#include \"bots/B.h\"\n"},
      {"bots/B.cpp", "#include \"screens/C.h\"\n"},
      {"screens/C.cpp", "#include \"core/A.h\"\n"}},
     {},
     {"folders include each other: bots <-> core <-> screens (bots/B.cpp:1"}},
    {"known_loop_passes",
     {{"core/A.cpp", "#include \"bots/B.h\"\n"}, {"bots/B.cpp", "#include \"core/A.h\"\n"}},
     {{"bots", "core"}},
     {}},
    {"known_loop_that_grew",
     {{"core/A.cpp", "#include \"bots/B.h\"\n"},
      {"bots/B.cpp", "#include \"arena/C.h\"\n"},
      {"arena/C.cpp", "#include \"core/A.h\"\n"}},
     {{"bots", "core"}},
     {"folders include each other: arena <-> bots <-> core", "the known loop bots <-> core is gone"}},
    {"known_loop_broken",
     {{"core/A.cpp", "#include \"bots/B.h\"\n"}},
     {{"bots", "core"}},
     {"the known loop bots <-> core is gone"}},
    {"layers_point_down",
     {{"arena/B.cpp", "#include \"core/A.h\"\n"},
      {"core/A.cpp", "#include \"core/A.h\"\n"},
      {"app/main.cpp", "#include \"arena/B.h\"\n#include \"core/A.h\"\n"}},
     {},
     {},
     {"core", "arena"}},
    {"include_up_the_layers",
     {{"core/A.cpp", "#include \"arena/B.h\"\n"}, {"arena/B.cpp", ""}},
     {},
     {"core/A.cpp:1: core includes arena, a layer above it (arena/B.h)"},
     {"core", "arena"}},
    {"loop_through_the_layers",
     {{"core/A.cpp", "#include \"bots/B.h\"\n"}, {"bots/B.cpp", "#include \"core/A.h\"\n"}},
     {},
     {"core/A.cpp:1: core includes bots, a layer above it", "folders include each other: bots <-> core"},
     {"core", "arena", "bots"}},
};

INSTANTIATE_TEST_SUITE_P(Trees, LayeringTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // The name becomes part of the test's name, so it has to be unique and
                           // made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
