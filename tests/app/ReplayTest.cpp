// Replays: a recorded run plays again to the same end, without the autopilot; a damaged, hostile or
// foreign file is refused with its reason, and one whose input was changed goes another way.
// The runs play the path arena, whose rounds are short.
#include "app/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ReplayCommand.h"
#include "app/ReplayFile.h"
#include "app/RunCrumble.h"

namespace crumble::app {
namespace {

using crumble::testing::ReadFile;
using crumble::testing::RunCrumble;
using crumble::testing::TempDir;
using crumble::testing::WriteFile;

// Checks the replay format in memory first, then through the real program. The in-memory tests
// build steps by hand, pass them through the writer, reader and file codec, and compare what comes
// back. RecordedRunTest records one run for its whole suite; its tests play that file or save
// edited copies beside it. An edit goes through DecodeReplay, a change to the fields and
// EncodeReplay again, so the checksum holds and only the change is judged. The program's exit code
// tells the outcomes apart: 0 identical, 1 diverged, 2 refused.
ReplayStep Step(std::int8_t x, std::int8_t y, std::vector<ReplayEvent> events = {},
                double seconds = 1.0 / 60.0) {
  ReplayStep s;
  s.frameSeconds = seconds;
  s.hasStick = true;
  s.stickX = x;
  s.stickY = y;
  s.events = std::move(events);
  return s;
}

TEST(ReplayFileTest, StepsComeBackAsWrittenAndUnchangedFramesCostNothing) {
  std::vector<ReplayStep> steps;
  for (int i = 0; i < 500; ++i) steps.push_back(Step(127, -127));  // a long straight run
  steps.push_back(Step(3, 4, {{ReplayPress::Button, false, 7}, {ReplayPress::Back, true, 0}}));
  // Same stick as the step before but another duration, so the time has to be kept per step. It is
  // compared with plain equality below, which allows no rounding on the way.
  steps.push_back(Step(3, 4, {}, 0.0173));  // a desktop frame
  ReplayStep none;
  none.events = {{ReplayPress::Pause, false, 0}};
  steps.push_back(none);
  ReplayStepWriter writer;
  for (const ReplayStep& s : steps) writer.Add(s);
  const std::string inputs = writer.Finish();
  EXPECT_LT(inputs.size(), 64u) << "five hundred unchanged frames are one count";
  // The count covers frames, not stored entries: 500 + 3 = 503, although the long run is folded
  // into one.
  EXPECT_EQ(CheckSteps(inputs).frames, static_cast<std::int64_t>(steps.size()));

  ReplayStepReader reader(inputs);
  ReplayStep got;
  for (const ReplayStep& want : steps) {
    ASSERT_TRUE(reader.Next(got));
    EXPECT_EQ(got.frameSeconds, want.frameSeconds);
    EXPECT_EQ(got.hasStick, want.hasStick);
    EXPECT_EQ(got.stickX, want.stickX);
    EXPECT_EQ(got.stickY, want.stickY);
    // Fatal on purpose: the loop below indexes both lists by got's size.
    ASSERT_EQ(got.events.size(), want.events.size());
    for (std::size_t i = 0; i < got.events.size(); ++i) {
      EXPECT_EQ(got.events[i].press, want.events[i].press);
      EXPECT_EQ(got.events[i].inFrame, want.events[i].inFrame);
      EXPECT_EQ(got.events[i].index, want.events[i].index);
    }
  }
  // The reader must stop after exactly the 503 steps; a folded run that is unrolled once too often
  // would show here.
  EXPECT_FALSE(reader.Next(got));
}

Replay SmallReplay() {
  Replay r;
  r.version = "0.1.0";
  r.seed = 9;
  r.arena = "path";
  r.prefs = {{"Money", false, 250, ""}, {"Name", true, 0, "Ada"}};
  ReplayStepWriter w;
  for (int i = 0; i < 120; ++i) w.Add(Step(0, 0));
  // Taken from the writer so that it agrees with the inputs, 120 here; a file in which the two
  // differ is refused.
  r.frames = w.frames();
  r.inputs = w.Finish();
  r.checkpoints = {1, 2};
  r.finalHash = 77;
  return r;
}

TEST(ReplayFileTest, AFileReadsBackAsWritten) {
  const DecodedReplay d = DecodeReplay(EncodeReplay(SmallReplay()));
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_EQ(d.replay->seed, 9u);
  EXPECT_EQ(d.replay->arena, "path");
  ASSERT_EQ(d.replay->prefs.size(), 2u);
  EXPECT_EQ(d.replay->prefs[1].text, "Ada");
  EXPECT_EQ(d.replay->frames, 120);
  EXPECT_EQ(d.replay->finalHash, 77u);
}

// The file's checksum over everything before it, as the writer computes it.
void Reseal(std::string& bytes) {
  // This is 32-bit FNV-1a: each byte is XORed in, then the sum is multiplied, wrapping modulo
  // 2^32. The bytes go in as unsigned, since a negative char would disturb the upper bits.
  std::uint32_t h = 2166136261u;
  // Stops before the last four bytes, which hold the sum itself.
  for (std::size_t i = 0; i + 4 < bytes.size(); ++i)
    h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
  // Low byte first: a sum of 0x11223344 is stored as 44 33 22 11.
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

TEST(ReplayFileTest, DamagedAndHostileFilesAreRefusedWithTheirReason) {
  const std::string good = EncodeReplay(SmallReplay());
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string flipped = good;
  // Not resealed, so the stored checksum no longer fits the contents.
  flipped[good.size() / 2] ^= 0x10;
  std::string format = good;
  // Not resealed either, yet the expected reason names the format: it is judged ahead of the
  // checksum, so a file of another format is not called damaged.
  format[15] = 9;
  Replay lying = SmallReplay();
  lying.frames = 121;  // its inputs hold 120
  Replay endless = SmallReplay();
  endless.inputs = std::string("\x01\xff\xff\xff\xff\xff\xff\xff\xff\x7f", 10);  // an absurd count
  Replay unknown = SmallReplay();
  // Added after 120 good frames, so the frame count still fits and only the stray byte is at
  // fault.
  unknown.inputs += '\x42';
  std::string hugeText = good;
  hugeText[16] = '\x7f';  // the version's length, beyond what is left
  // Without a fresh checksum the file would be refused for that, and the length check would never
  // be reached.
  Reseal(hugeText);
  const Case cases[] = {
      {"Empty", "", "not a replay file"},
      {"OtherFile", "{\"json\": true}", "not a replay file"},
      {"CutShort", good.substr(0, good.size() - 9), "checksum"},
      {"FlippedByte", flipped, "checksum"},
      {"OtherFormat", format, "format 9"},
      {"FramesThatDoNotAddUp", EncodeReplay(lying), "inputs hold 120 frames"},
      {"AbsurdCount", EncodeReplay(endless), "frames"},
      {"UnknownInput", EncodeReplay(unknown), "unknown input"},
      {"TextPastTheEnd", hugeText, "damaged"},
  };
  for (const Case& c : cases) {
    const DecodedReplay d = DecodeReplay(c.bytes);
    EXPECT_FALSE(d.replay) << c.name;
    // The reason need only appear somewhere in the message, so the wording around it may change.
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
  }
}

TEST(ReplayFileTest, TheStickIsKeptInWholeHundredTwentySevenths) {
  EXPECT_EQ(QuantiseStick(1.0f), 127);
  EXPECT_EQ(QuantiseStick(-1.0f), -127);
  // Out-of-range input is clamped before it is narrowed: 1.5 * 127 = 190.5 would not fit in a
  // signed byte.
  EXPECT_EQ(QuantiseStick(1.5f), 127);
  // 0.5 * 127 = 63.5 goes to 64; cutting off the fraction would give 63.
  EXPECT_EQ(QuantiseStick(0.5f), 64);
  EXPECT_EQ(QuantiseStick(0.0f), 0);
  // Not-a-number passes through ordinary comparisons and has no defined conversion to an integer,
  // so it needs its own answer: the stick at rest.
  EXPECT_EQ(QuantiseStick(std::nanf("")), 0);
}

TEST(ReplayFileTest, ARecordedWindowStepsFixedFramesAsTheClockMakesThemDue) {
  RecordedPace pace;
  // Plays one turn of the window's loop: asks for frames, passing how many it has already stepped,
  // until none is due. The pace is captured by reference, so time left over carries into the next
  // call.
  auto framesFor = [&pace](double clockSeconds) {
    int n = 0;
    double seconds = 0;
    while (pace.Next(clockSeconds, n, seconds)) {
      EXPECT_EQ(seconds, RecordedPace::kFrameSeconds);
      ++n;
    }
    return n;
  };
  EXPECT_EQ(framesFor(1.0 / 144), 0) << "a loop that came early steps nothing";
  EXPECT_EQ(framesFor(1.0 / 144), 0);
  // With a frame of 1/60 s (0.0167), two loops reach 0.0139 and three reach 0.0208, which leaves
  // about 0.0042 over.
  EXPECT_EQ(framesFor(1.0 / 144), 1) << "three short loops make one frame due";
  EXPECT_EQ(framesFor(0.05), 3);
  // Ten seconds at 1/60 s would be 600 frames; stepping them all in one turn would make the stall
  // longer still.
  EXPECT_LE(framesFor(10.0), 16) << "a stall is not caught up in one go";
}

// A recorded autoplayed run on the path arena, kept for the tests below.
class RecordedRunTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the recording is paid for a single time.
  static void SetUpTestSuite() {
    // Has to come first: the save directory and file() below are both built from it.
    dir_ = new TempDir("replay");
    const auto result = RunCrumble({"--headless", "--seed", "3", "--arena", "path", "--autoplay", "--rounds",
                                    "2", "--save-dir", (dir_->path() / "save").string(), "--record", file()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    lines_ = new std::string(result.out);
  }
  static void TearDownTestSuite() {
    delete lines_;
    delete dir_;
  }
  static std::string file() { return (dir_->path() / "run.replay").string(); }
  // Writes an edited replay under a name of its own, leaving the shared recording as it was for
  // the other tests.
  static std::string Copy(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_->path() / name).string();
    WriteFile(path, bytes);
    return path;
  }
  // Static because the suite's setup runs without a test object; a pointer so that teardown
  // decides when the folder is removed.
  static inline TempDir* dir_ = nullptr;
  static inline std::string* lines_ = nullptr;
};

TEST_F(RecordedRunTest, ItReplaysIdenticalHeadlessAndIsSmall) {
  EXPECT_NE(lines_->find("round 2:"), std::string::npos) << *lines_;
  EXPECT_LT(std::filesystem::file_size(file()), 4096u) << "two short rounds are well under a few kilobytes";
  const auto replay = RunCrumble({"replay", "--headless", file()});
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, "replay: identical\n");
}

TEST_F(RecordedRunTest, ARunOverAPlayedProfileReplaysIdentical) {
  // The save now holds the first run's money and trophies: the second run starts from them.
  const std::string second = (dir_->path() / "second.replay").string();
  const auto run = RunCrumble({"--headless", "--seed", "4", "--arena", "path", "--autoplay", "--rounds", "1",
                               "--save-dir", (dir_->path() / "save").string(), "--record", second});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Searches from the end, so it finds the last round's running total. The 6 skips "money=", and
  // stoi stops at the first non-digit: "money=150 rank=1" gives 150. Output without a total gives
  // -1.
  auto lastMoney = [](const std::string& lines) {
    const std::size_t at = lines.rfind("money=");
    return at == std::string::npos ? -1 : std::stoi(lines.substr(at + 6));
  };
  EXPECT_GT(lastMoney(run.out), lastMoney(*lines_)) << "the profile carried over: " << run.out;
  const auto replay = RunCrumble({"replay", "--headless", second});
  EXPECT_EQ(replay.out, "replay: identical\n") << replay.err;
}

TEST_F(RecordedRunTest, AScriptedRunsPressesAndStickReplayIdentical) {
  // Presses made before a frame (as a window's or a script's are) and a stick held by hand.
  const std::string script = (dir_->path() / "play.script").string();
  WriteFile(script,
            "wait 1\nclick startButton\nwait 4\nsteer 0.3 -0.8\nwait 1.5\nsteer -1 0\nwait 2\nquit\n");
  const std::string recorded = (dir_->path() / "scripted.replay").string();
  const auto run = RunCrumble({"--headless", "--seed", "8", "--arena", "path", "--script", script,
                               "--save-dir", (dir_->path() / "scripted").string(), "--record", recorded});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const DecodedReplay d = DecodeReplay(ReadFile(recorded));
  ASSERT_TRUE(d.replay) << d.error;
  bool pressedBefore = false, steered = false;
  ReplayStepReader reader(d.replay->inputs);
  for (ReplayStep step; reader.Next(step);) {
    for (const ReplayEvent& e : step.events) pressedBefore |= e.press == ReplayPress::Button && !e.inFrame;
    // The file holds the quantised stick, so the script's values take the same path before
    // comparing: 0.3 * 127 = 38.1 becomes 38 and -0.8 * 127 = -101.6 becomes -102.
    steered |= step.hasStick && step.stickX == QuantiseStick(0.3f) && step.stickY == QuantiseStick(-0.8f);
  }
  EXPECT_TRUE(pressedBefore) << "the start button's press is kept as one before its frame";
  EXPECT_TRUE(steered);
  const auto replay = RunCrumble({"replay", "--headless", recorded});
  EXPECT_EQ(replay.out, "replay: identical\n") << replay.err;
}

TEST_F(RecordedRunTest, ChangedInputDivergesAndAFlippedByteIsRefused) {
  const std::string bytes = ReadFile(file());
  DecodedReplay d = DecodeReplay(bytes);
  ASSERT_TRUE(d.replay) << d.error;

  // The stick held the other way from the 400th frame on, in an otherwise sound file.
  Replay changed = *d.replay;
  ReplayStepReader reader(d.replay->inputs);
  ReplayStepWriter writer;
  ReplayStep step;
  // Counts from 1, to match the step number the program reports.
  for (std::int64_t frame = 1; reader.Next(step); ++frame) {
    if (frame >= 400 && step.hasStick) {
      // Negating 0 would change nothing, so a centred stick gets 90 instead; 64 becomes -64. The
      // sign change fits the type because quantised values stay within 127 either way.
      step.stickX = static_cast<std::int8_t>(step.stickX == 0 ? 90 : -step.stickX);
      step.stickY = static_cast<std::int8_t>(-step.stickY);
    }
    writer.Add(step);
  }
  // One step was written for each one read, so the frame count still holds. The checkpoints are
  // still those of the original run, which is what playback is compared with.
  changed.inputs = writer.Finish();
  const auto diverged = RunCrumble({"replay", "--headless", Copy("changed.replay", EncodeReplay(changed))});
  EXPECT_EQ(diverged.exitCode, 1);
  ASSERT_TRUE(diverged.out.starts_with("replay: diverged at step ")) << diverged.out << diverged.err;
  // The 25 is the length of "replay: diverged at step ", so the number starts right there.
  const long at = std::stol(diverged.out.substr(25));
  // The first 399 frames are untouched; diverging among them would mean that playback itself is
  // not faithful.
  EXPECT_GE(at, 400);
  EXPECT_LE(at, 400 + static_cast<long>(changed.checkpointEvery)) << "caught at the next checkpoint";

  std::string flipped = bytes;
  // The stored checksum is left alone here, so the file is refused before anything plays.
  flipped[bytes.size() - 30] ^= 0x01;
  const auto refused = RunCrumble({"replay", "--headless", Copy("flipped.replay", flipped)});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("damaged"), std::string::npos) << refused.err;
}

TEST_F(RecordedRunTest, AnotherVersionsOrOtherDatasReplayIsRefusedSayingWhich) {
  const DecodedReplay d = DecodeReplay(ReadFile(file()));
  ASSERT_TRUE(d.replay) << d.error;
  Replay older = *d.replay;
  // Encoded afresh below, so the checksum is right and the version is the one thing to object to.
  older.version = "0.0.7";
  const auto version = RunCrumble({"replay", "--headless", Copy("older.replay", EncodeReplay(older))});
  EXPECT_EQ(version.exitCode, 2);
  EXPECT_NE(version.err.find("recorded by crumble 0.0.7; this is crumble " + ProgramVersion()),
            std::string::npos)
      << version.err;

  // The same data with one tuning value changed.
  const std::filesystem::path data = dir_->path() / "data";
  std::filesystem::copy(std::filesystem::path(CRUMBLE_SOURCE_DIR) / "data", data,
                        std::filesystem::copy_options::recursive);
  // A trailing space leaves the JSON's values as they were, so the refusal shows that data is told
  // apart by the files' text. The old text is read in full before the file is opened for writing.
  WriteFile(data / "tuning.json", ReadFile(data / "tuning.json") + " ");
  const auto other = RunCrumble({"--data-dir", data.string(), "replay", "--headless", file()});
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_NE(other.err.find("recorded over other data"), std::string::npos) << other.err;
}

TEST_F(RecordedRunTest, AMissingFileOrUnwritableRecordingIsABadCommandLine) {
  const auto missing = RunCrumble({"replay", "--headless", (dir_->path() / "none.replay").string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read the replay"), std::string::npos) << missing.err;
  // The folder "no-dir" is never made, so the recording cannot be opened.
  const auto unwritable =
      RunCrumble({"--headless", "--frames", "2", "--save-dir", (dir_->path() / "s2").string(), "--record",
                  (dir_->path() / "no-dir" / "x.replay").string()});
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("cannot write the replay"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace crumble::app
