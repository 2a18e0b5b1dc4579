/*
 * Checks script text on its way from parsing to its effect on a game world. The text is parsed
 * into steps, and a driver then works through them between fixed frames of 1/60 second, writing
 * results to one stream and failures to another. The fixtures build small worlds by hand, so each
 * expected message, frame count and screen position can be worked out from the numbers here.
 * Parser cases need no world; driver cases first require a successful parse, then compare the
 * streams' text exactly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Script.h"
#include "platform/engine/Camera.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiKeys.h"
#include "platform/ui/UiQuery.h"
#include "platform/ui/WorldLabel.h"
#include "support/CaseNames.h"

namespace crumble::app {
namespace {

struct BadLine {
  const char* text;
  // The start of the expected error. The test compares it as a prefix, so a case may stop before
  // the rest of the wording.
  const char* error;
};

// Prints the script quoted and with its newlines escaped, so a failing case stays on one line of
// the test report.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

class ScriptParseError : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseError, NamesTheLineAndTheProblem) {
  const ParsedScript parsed = ParseScript(GetParam().text);
  EXPECT_FALSE(parsed.ok());
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(parsed.error.rfind(GetParam().error, 0), 0u) << parsed.error;
  // An error must leave the step list empty, so that nothing can be run from a rejected script.
  EXPECT_TRUE(parsed.steps.empty());
}

// Some cases have the right form but a refused value: "wait -1", "steer 2 0" and "size 32x32". Key
// names are case-sensitive, so "key escape" fails here while "key Escape" is accepted further
// down.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseError,
    ::testing::Values(
        BadLine{"jump 3", "script:1: unknown step \"jump\""},
        BadLine{"# intro\n\nwait x", "script:3: wait takes"}, BadLine{"wait -1", "script:1: wait takes"},
        BadLine{"steer 2 0", "script:1: steer takes"}, BadLine{"steer 0.5", "script:1: steer takes"},
        BadLine{"click", "script:1: click takes one PATH"},
        BadLine{"click a b", "script:1: click takes one PATH"},
        BadLine{"quit now", "script:1: quit takes nothing"}, BadLine{"size 1280", "script:1: size takes WxH"},
        BadLine{"size 1280x720x2", "script:1: size takes WxH"},
        BadLine{"size 32x32", "script:1: size takes WxH"}, BadLine{"key Space", "script:1: key takes one of"},
        BadLine{"key escape", "script:1: key takes one of"},
        BadLine{"expect-drawn", "script:1: expect-drawn takes one PATH"},
        BadLine{"expect-on-screen a b", "script:1: expect-on-screen takes one PATH"},
        BadLine{"focus", "script:1: focus takes lost or gained"},
        BadLine{"focus away", "script:1: focus takes lost or gained"}),
    TextNamed(&BadLine::text));

// The spaces before the text and the trailing space and carriage return are dropped, but the two
// spaces inside "Ann  Lee" stay. A # starts a comment only at the beginning of a line; after a
// path it is part of the text.
TEST(ScriptParse, KeepsTheRestOfTheLineAsTextAndSkipsComments) {
  const ParsedScript parsed =
      ParseScript("  # a comment\ntype Menu/nameField  Ann  Lee \r\nexpect-text a/b # not a comment\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.steps.size(), 2u);
  EXPECT_EQ(parsed.steps[0].line, 2);
  EXPECT_EQ(parsed.steps[0].path, "Menu/nameField");
  EXPECT_EQ(parsed.steps[0].text, "Ann  Lee");
  EXPECT_EQ(parsed.steps[1].text, "# not a comment");
}

// A panel opened by a button, a label, a name field, and the store.
class ScriptDriverTest : public ::testing::Test {
 protected:
  // Two objects share the name "label", one inside the closed panel and one directly under Menu.
  // Once the panel opens, the bare name is ambiguous, and a failure case below depends on that.
  ScriptDriverTest() {
    world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
    world.Service<PrefsStore>()->SetInt("Money", 250);
    world.Service<PrefsStore>()->SetString("PlayerName", "Ann");
    GameObject& canvas = CreateUiObject(world, "Menu");
    GameObject& open = CreateUiObject(world, "openButton", &canvas.transform());
    GameObject& panel = CreateUiObject(world, "panel", &canvas.transform());
    panel.SetActive(false);
    // panel is a reference, so the listener holds the world's own object and stays valid after
    // this constructor returns.
    open.AddComponent<Button>().onClick.AddListener([&panel] { panel.SetActive(true); });
    CreateUiObject(world, "label", &panel.transform()).AddComponent<Text>().text = "Hello";
    CreateUiObject(world, "label", &canvas.transform()).AddComponent<Text>().text = "Other";
    CreateUiObject(world, "nameField", &canvas.transform()).AddComponent<InputField>();
  }

  // Runs the script to its end, up to 600 frames; returns the frames run.
  int Run(const char* text) {
    ParsedScript parsed = ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    ScriptDriver driver(world, std::move(parsed.steps), out, err);
    int frames = 0;
    // Advance comes before the frame, so steps that need no time cost no frame, and the last steps
    // still run after the final wait. The limit of 600 frames, 10 seconds at this rate, ends a
    // script that would otherwise hang the test.
    while (driver.Advance() && frames < 600) {
      world.Frame(1.0 / 60.0);
      ++frames;
    }
    // The driver is local to this call, so its verdict is copied out for the test to read.
    failed = driver.failed();
    return frames;
  }

  World world;
  std::ostringstream out, err;
  bool failed = false;
};

// Only the wait uses frames: 0.5 seconds at 60 a second gives 30. Clicks, typing, checks and pref
// lines add none.
TEST_F(ScriptDriverTest, DrivesTheScreensAndReadsTheStore) {
  const int frames =
      Run("expect-hidden panel\n"
          "click openButton\n"
          "expect-visible panel\n"
          "expect-text panel/label Hello\n"
          "wait 0.5\n"
          "type nameField Bea\n"
          "expect-text nameField Bea\n"
          "pref Money\npref PlayerName\npref Missing\n"
          "quit\n");
  EXPECT_FALSE(failed) << err.str();
  EXPECT_EQ(frames, 30) << "wait counts game seconds";
  // A missing key prints an empty value and is not a failure. PlayerName is still Ann because
  // typing Bea changed the field, not the store.
  EXPECT_EQ(out.str(), "pref Money=250\npref PlayerName=Ann\npref Missing=\n");
  EXPECT_TRUE(world.quitRequested());
}

// Counts the pause calls the application receives.
class PauseCounter : public Component {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

// The waits run 30, 60 and 15 frames, 105 in all. Only the first and last, 45 frames, move game
// time, which gives 0.75 seconds. If the middle wait counted game time it could not end, since
// that clock stands still while focus is lost.
TEST_F(ScriptDriverTest, FocusLossHoldsGameTimeWhileItsWaitsCountFramesAndGainingItResumes) {
  PauseCounter& probe = world.CreateObject("probe").AddComponent<PauseCounter>();
  const int frames =
      Run("wait 0.5\n"
          "focus lost\nfocus lost\n"
          "wait 1\n"
          "focus gained\n"
          "wait 0.25\n"
          "quit\n");
  EXPECT_FALSE(failed) << err.str();
  EXPECT_EQ(frames, 30 + 60 + 15);
  EXPECT_NEAR(world.time().timeAsDouble(), 0.75, 1e-9) << "the second away counts no game time";
  EXPECT_FALSE(world.applicationPaused());
  // The second "focus lost" changes nothing, so it must not reach the component as another pause
  // call.
  EXPECT_EQ(probe.calls, (std::vector<bool>{true, false})) << "only a change of focus is news";
}

struct FailCase {
  const char* script;
  const char* message;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.script);
}

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ScriptFailure : public ScriptDriverTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailure, PrintsTheLineWithWhatWasExpectedAndFound) {
  Run(GetParam().script);
  EXPECT_TRUE(failed);
  // The whole stream is compared, so one failure must print exactly one line.
  EXPECT_EQ(err.str(), std::string(GetParam().message) + "\n");
}

// An inactive object counts as not found: "click panel" fails because the panel starts closed. An
// object that is found but has no button gets a different message.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScriptFailure,
    ::testing::Values(
        FailCase{"wait 0\nexpect-visible panel",
                 "script:2: expected panel visible, found it hidden or missing"},
        FailCase{"click panel", "script:1: expected an active object at panel, found none"},
        FailCase{"click openButton\nexpect-text label x", "script:2: expected one object at label, found 2"},
        FailCase{"expect-text Menu/label Hello",
                 "script:1: expected Menu/label to read \"Hello\", found \"Other\""},
        FailCase{"click nameField", "script:1: expected a button at nameField, found an object without one"},
        FailCase{"expect-hidden openButton", "script:1: expected openButton hidden, found it visible"}),
    TextNamed(&FailCase::script));

// What the screen shows: a canvas laid out for 1080x1920 at scale 1 (MatchWidthOrHeight of a screen
// that size), a wide banner that fits a landscape screen only, a clear plate, a label, and a world
// label in front of a camera and one behind it.
class ScriptScreenTest : public ::testing::Test {
 protected:
  // Boxes are placed by their centres, measured from the middle of the canvas. The camera stands
  // at z -10, so the label left at the origin is 10 units ahead of it and the one at z -20 is 10
  // units behind.
  ScriptScreenTest() {
    GameObject& root = world.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    auto box = [&](const char* name, Vec2 at, Vec2 size) -> GameObject& {
      GameObject& o = CreateUiObject(world, name, &root.transform());
      auto* r = o.GetComponent<RectTransform>();
      r->anchoredPosition = at;
      r->sizeDelta = size;
      return o;
    };
    box("banner", {0, 0}, {1400, 200}).AddComponent<Image>();
    box("plate", {0, 300}, {400, 200}).AddComponent<Image>().SetAlpha(0.0f);
    box("caption", {0, -300}, {400, 200}).AddComponent<Text>().text = "PLAY";
    // This object has a rectangle but no image or text, which separates "nothing there to draw"
    // from "fully transparent".
    box("empty", {-600, 0}, {200, 200});
    GameObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition(Vec3(0, 0, -10));  // looking along +z at the origin
    GameObject& ahead = world.CreateObject("ahead");
    ahead.AddComponent<WorldLabel>().text = "Ann";
    GameObject& clear = world.CreateObject("clearLabel");
    auto& label = clear.AddComponent<WorldLabel>();
    label.text = "Bea";
    label.color.w = 0.0f;
    GameObject& behind = world.CreateObject("behind");
    behind.AddComponent<WorldLabel>().text = "Cy";
    behind.transform().SetPosition(Vec3(0, 0, -20));
  }

  // Returns everything in err so far, not just this run's part, so a second call in the same test
  // must clear the stream first.
  std::string Run(const std::string& text) {
    ParsedScript parsed = ParseScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    ScriptDriver driver(world, std::move(parsed.steps), out, err);
    for (int frames = 0; driver.Advance() && frames < 60; ++frames) world.Frame(1.0 / 60.0);
    return err.str();
  }

  World world;
  std::ostringstream out, err;
};

struct ScreenCase {
  const char* script;
  const char* message;  // "" when the script passes
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.script);
}

class ScriptScreen : public ScriptScreenTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScriptScreen, ChecksWhatTheScreenShows) {
  const std::string message = GetParam().message;
  EXPECT_EQ(Run(GetParam().script), message.empty() ? "" : message + "\n");
}

// On the 1080x1920 screen the banner's left edge is (1080 - 1400) / 2 = -160 and its other
// coordinate (1920 - 200) / 2 = 860. At 1920 wide it starts at 260 and ends at 1660, so it fits.
// The on-screen check looks at position alone: the transparent plate and clearLabel pass it and
// fail only when they are expected to be drawn.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScriptScreen,
    ::testing::Values(
        // 1080x1920 at scale 1: the banner is 160 pixels too wide on either side.
        ScreenCase{
            "size 1080x1920\nexpect-on-screen caption\nexpect-on-screen banner",
            "script:3: expected banner wholly on a 1080x1920 screen, found it at (-160, 860) 1400x200"},
        // 1920x1080: the canvas scale is 1 again (the two ratios' mean in log space), the banner fits.
        ScreenCase{"size 1920x1080\nexpect-on-screen banner\nexpect-drawn banner\nexpect-drawn caption", ""},
        ScreenCase{"size 1920x1080\nexpect-on-screen plate\nexpect-drawn plate",
                   "script:3: expected plate drawn, found it fully transparent"},
        ScreenCase{"size 1920x1080\nexpect-drawn empty",
                   "script:2: expected empty drawn, found nothing there to draw"},
        ScreenCase{"expect-drawn ahead\nexpect-on-screen clearLabel", ""},
        ScreenCase{"expect-drawn clearLabel",
                   "script:1: expected clearLabel drawn, found it fully transparent"},
        ScreenCase{"expect-on-screen behind",
                   "script:1: expected behind in front of the camera, found it behind"},
        ScreenCase{"expect-on-screen Canvas/nothing",
                   "script:1: expected an active object at Canvas/nothing, found none"}),
    TextNamed(&ScreenCase::script));

// With no UiKeys service in the world a key step fails instead of being ignored, so a script
// cannot pass by pressing keys that nothing hears.
TEST_F(ScriptScreenTest, KeysRaiseTheGamesRequestsAndNeedSomeoneListening) {
  EXPECT_EQ(Run("key Escape"), "script:1: expected the game to listen for Escape, found no key listener\n");
  // Drops the first run's expected message; otherwise the next Run would return it again.
  err.str("");
  auto& keys = world.AddService<UiKeys>(std::make_unique<UiKeys>());
  int backs = 0, confirms = 0;
  keys.onBack.AddListener([&] { ++backs; });
  keys.onConfirm.AddListener([&] { ++confirms; });
  EXPECT_EQ(Run("key Escape\nkey Back\nkey Enter\nkey F11\nquit"), "");
  // Escape and Back raise the same request, hence two. Enter raises the other one, and F11 is
  // accepted without touching either count.
  EXPECT_EQ(backs, 2);
  EXPECT_EQ(confirms, 1);
}

}  // namespace
}  // namespace crumble::app
