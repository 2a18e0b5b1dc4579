/*
 * Exercises the JSON reader at two levels. The first tests parse short inline texts and mostly
 * compare the whole error message, which fixes the file name, the key path and the wording
 * together. The later ones load the shipped data directory, first as it is and then as a temporary
 * copy with one piece of text replaced. ErrorOf turns a thrown DataError into a string for both
 * levels, and two tables pair each broken input with the message it must give.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <functional>

#include "content/DataReader.h"
#include "content/GameData.h"

namespace crumble::content {
namespace {

// The message a reader call throws, or "" when it did not throw.
template <class F>
std::string ErrorOf(F&& f) {
  // An exception of another type passes through and GoogleTest reports it as a failure, so a
  // reader that throws the wrong type cannot match an expected message.
  try {
    f();
  } catch (const DataError& e) {
    return e.what();
  }
  return {};
}

// One faulty document and the read that must trip over it; message is the full error text,
// compared for equality.
struct BadValueCase {
  const char* name;
  const char* json;
  std::function<void(const DataNode&)> read;
  const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const BadValueCase& c, std::ostream* os) {
  *os << c.name;
}

class BadValueTest : public ::testing::TestWithParam<BadValueCase> {};

TEST_P(BadValueTest, NamesTheFileTheKeyPathAndWhatIsWrong) {
  const BadValueCase& c = GetParam();
  // The parse stays outside ErrorOf because each text in the table is valid JSON; only the typed
  // read that follows is expected to throw.
  const DataFile file = DataFile::Parse(c.json, "arenas/hex.json");
  EXPECT_EQ(ErrorOf([&] { c.read(file.root()); }), c.message);
}

// In WrongKind, At(1) takes the second layer, whose top is "x", so the path in the message counts
// from zero: layers[1].top. The limits 0 and 40 given to Int in OutOfBounds come back in its text,
// while NotWhole gives no limits and gets the shorter wording. NotAnObject indexes the root, which
// has no key path, hence "(top level)".
INSTANTIATE_TEST_SUITE_P(
    Reader, BadValueTest,
    ::testing::Values(
        BadValueCase{"WrongKind", R"({"layers":[{"top":1},{"top":"x"}]})",
                     [](const DataNode& r) { (void)r["layers"].At(1)["top"].Float(); },
                     "arenas/hex.json: layers[1].top: expected a number, found a string"},
        BadValueCase{"MissingKey", R"({"tile":{}})",
                     [](const DataNode& r) { (void)r["tile"]["radius"].Float(); },
                     "arenas/hex.json: tile.radius: missing required key"},
        BadValueCase{"OutOfBounds", R"({"rings":-2})", [](const DataNode& r) { (void)r["rings"].Int(0, 40); },
                     "arenas/hex.json: rings: expected a whole number from 0 to 40, found -2"},
        BadValueCase{"NotWhole", R"({"rings":2.5})", [](const DataNode& r) { (void)r["rings"].Int(); },
                     "arenas/hex.json: rings: expected a whole number, found 2.5"},
        BadValueCase{"ShortVector", R"({"spawn":[1,2]})",
                     [](const DataNode& r) { (void)r["spawn"].Vector3(); },
                     "arenas/hex.json: spawn: expected at least 3 elements, found 2"},
        BadValueCase{"BadColour", R"({"c":"#12345z"})", [](const DataNode& r) { (void)r["c"].Color(); },
                     "arenas/hex.json: c: expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"#12345z\""},
        BadValueCase{
            "NotAnObject", R"([1])", [](const DataNode& r) { (void)r["tile"]; },
            "arenas/hex.json: (top level): expected an object with the key \"tile\", found an array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataReader, ReadsGoodValuesAndOptionalFallbacks) {
  // The text holds a block comment between two keys, so the parser has to accept comments as well
  // as plain JSON.
  const DataFile file =
      DataFile::Parse(R"({"a":[1,2,3],"c":"#ff8000","n":3, /* comment */ "s":"x"})", "t.json");
  const DataNode r = file.root();
  EXPECT_EQ(r["a"].Vector3(), Vec3(1, 2, 3));
  // The green byte is hex 80, which is 128, so y has to be 128/255, about 0.502.
  EXPECT_NEAR(r["c"].Color().y, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(r["n"].Int(0, 5), 3);
  // The fallback 7 is returned because the key is absent; on the next line the key exists, so its
  // fallback "y" must be ignored.
  EXPECT_EQ(r.IntOr("missing", 7), 7);
  EXPECT_EQ(r.StringOr("s", "y"), "x");
}

TEST(DataReader, ASyntaxErrorNamesTheFileAndWhere) {
  const std::string message =
      ErrorOf([] { (void)DataFile::Parse("{\n  \"a\": 1,\n  \"b\" 2\n}", "tuning.json"); });
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the wording is left free apart from the line number, 3, where the colon after "b" is
  // absent.
  EXPECT_EQ(message.rfind("tuning.json: not valid JSON: ", 0), 0u) << message;
  EXPECT_NE(message.find("line 3"), std::string::npos) << message;
}

TEST(DataReader, ANumberTooLargeToHoldIsAnErrorNotACrash) {
  // 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308, so the failure
  // comes from the value and not from the syntax.
  EXPECT_EQ(ErrorOf([] { (void)DataFile::Parse(R"({"a":1e999})", "tuning.json"); }),
            "tuning.json: not valid JSON: a number is too large");
}

TEST(DataReader, AMissingFileIsNamed) {
  const std::string message = ErrorOf([] { (void)DataFile::Load("/nonexistent/looks.json", "looks.json"); });
  EXPECT_EQ(message.rfind("looks.json: cannot be read", 0), 0u) << message;
}

// The shipped data, and a copy of it broken in one place.
struct ShippedData : ::testing::Test {
  static std::filesystem::path Source() { return std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data"; }
  // Copies the whole data directory to a temporary folder, replaces the first occurrence of from
  // in one file and returns the folder. The process id in the name keeps test processes that run
  // side by side apart, and a folder left under the same name is cleared first.
  std::filesystem::path CopyWith(const std::string& file, const std::string& from, const std::string& to) {
    const auto dir = std::filesystem::temp_directory_path() / ("crumble-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::copy(Source(), dir, std::filesystem::copy_options::recursive);
    std::ifstream in(dir / file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto at = text.find(from);
    // When a shipped file has changed and the text is gone, this names the text that was looked
    // for; the replace below then throws out_of_range, as npos lies past the end.
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller loads it.
    std::ofstream(dir / file, std::ios::trunc) << text;
    made = dir;
    return dir;
  }
  ~ShippedData() override {
    if (!made.empty()) std::filesystem::remove_all(made);
  }
  // The copy to delete after the test. It stays empty in a test that reads only the shipped
  // directory, so the destructor then removes nothing.
  std::filesystem::path made;
};

TEST_F(ShippedData, LoadsAndHoldsTheArenaTheLooksAndTheTuning) {
  const GameData d = LoadGameData(Source(), "hex");
  EXPECT_EQ(d.arena.playerSpawn, Vec3(8.72f, 9.63f, 3.02f));
  EXPECT_EQ(d.arena.middle, Vec2(6.96f, 6.14f));
  EXPECT_GE(d.arena.layers.size(), 2u);
  // Layers run from the top down, so front() is the highest floor and the player starts above it.
  EXPECT_GT(d.arena.playerSpawn.y, d.arena.layers.front().top);
  // Fatal on failure, because the next line reads element 11.
  ASSERT_GE(d.looks.hyperCasual.size(), 13u);
  EXPECT_EQ(d.looks.hyperCasual[11].name, "zombie");
  EXPECT_EQ(d.tuning.fieldOfView, 40.0f);
  EXPECT_EQ(d.tuning.cameraOffset, Vec3(-0.56f, 4.38f, -11.89f));
}

// The strings to and message own their text because one case builds both by concatenation, and a
// plain pointer into such a temporary would dangle.
struct BrokenCase {
  const char* name;
  const char* file;
  const char* from;
  std::string to;
  std::string message;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from ShippedData.
class BrokenShippedData : public ShippedData, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenShippedData, StopsWithTheFileTheKeyAndTheFault) {
  const BrokenCase& c = GetParam();
  const auto dir = CopyWith(c.file, c.from, c.to);
  EXPECT_EQ(ErrorOf([&] { (void)LoadGameData(dir, "hex"); }), c.message);
}

// LongControlledColourName shows how a hostile-looking value is quoted: the escape byte is printed
// as \x1b, and the value is cut after 80 characters, which are the escape byte, the three
// characters [2J and 76 of the 200 letters. GravityTiny is above zero yet refused, so the lower
// limit of 100 is what counts, not the sign.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenShippedData,
    ::testing::Values(
        BrokenCase{"LayerTopAsText", "arenas/hex.json", "{ \"top\": 6.2,", "{ \"top\": \"low\",",
                   "arenas/hex.json: layers[1].top: expected a number, found a string"},
        BrokenCase{
            "LayersOutOfOrder", "arenas/hex.json", "{ \"top\": 6.2,", "{ \"top\": 12.0,",
            "arenas/hex.json: layers[1].top: layers go from the top down, each below the one before by more "
            "than the tile thickness"},
        BrokenCase{"NegativeSpeed", "tuning.json", "\"speed\": 200.0", "\"speed\": -1",
                   "tuning.json: controller.speed: expected a number from 0 to 100000, found -1"},
        BrokenCase{"GravityZero", "tuning.json", "\"gravity\": 1500.0", "\"gravity\": 0",
                   "tuning.json: controller.gravity: expected a number from 100 to 100000, found 0"},
        BrokenCase{"GravityTiny", "tuning.json", "\"gravity\": 1500.0", "\"gravity\": 1e-30",
                   "tuning.json: controller.gravity: expected a number from 100 to 100000, found 1e-30"},
        BrokenCase{"LongControlledColourName", "looks.json", "\"stickman_red\"",
                   "\"\\u001b[2J" + std::string(200, 'r') + "\"",
                   "looks.json: stickman.colours[1].name: expected \"stickman_red\", found \"\\x1b[2J" +
                       std::string(76, 'r') + "\"..."},
        BrokenCase{
            "SwappedStickmanColours", "looks.json", "\"stickman_red\"", "\"stickman_blue\"",
            "looks.json: stickman.colours[1].name: expected \"stickman_red\", found \"stickman_blue\""},
        BrokenCase{"UnknownLookParameter", "looks.json", "\"hat\": 1, \"r\"", "\"hatt\": 1, \"r\"",
                   "looks.json: hyperCasual[0].params.hatt: is not a look parameter (hat, r, g, b)"},
        BrokenCase{"HatPastTheLast", "looks.json", "\"hat\": 14,", "\"hat\": 15,",
                   "looks.json: hyperCasual[15].params.hat: expected a whole number from 0 to 14, found 15"},
        BrokenCase{"AccentWithoutBlue", "looks.json", ", \"b\": 0.24 }", " }",
                   "looks.json: hyperCasual[0].params: the accent colour needs all of r, g and b"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crumble::content
