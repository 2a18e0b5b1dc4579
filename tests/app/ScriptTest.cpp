#include <gtest/gtest.h>

#include <sstream>

#include "app/Script.h"
#include "platform/engine/World.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiQuery.h"

namespace crumble::app {
namespace {

struct BadLine {
  const char* text;
  const char* error;
};

class ScriptParseError : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseError, NamesTheLineAndTheProblem) {
  const ParsedScript parsed = ParseScript(GetParam().text);
  EXPECT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error.rfind(GetParam().error, 0), 0u) << parsed.error;
  EXPECT_TRUE(parsed.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, ScriptParseError,
                         ::testing::Values(BadLine{"jump 3", "script:1: unknown step \"jump\""},
                                           BadLine{"# intro\n\nwait x", "script:3: wait takes"},
                                           BadLine{"wait -1", "script:1: wait takes"},
                                           BadLine{"steer 2 0", "script:1: steer takes"},
                                           BadLine{"steer 0.5", "script:1: steer takes"},
                                           BadLine{"click", "script:1: click takes one PATH"},
                                           BadLine{"click a b", "script:1: click takes one PATH"},
                                           BadLine{"quit now", "script:1: quit takes nothing"},
                                           BadLine{"focus", "script:1: focus takes lost or gained"},
                                           BadLine{"focus away", "script:1: focus takes lost or gained"}));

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
  ScriptDriverTest() {
    world.AddService<PrefsStore>(std::make_unique<MemoryPrefsStore>());
    world.Service<PrefsStore>()->SetInt("Money", 250);
    world.Service<PrefsStore>()->SetString("PlayerName", "Ann");
    GameObject& canvas = CreateUiObject(world, "Menu");
    GameObject& open = CreateUiObject(world, "openButton", &canvas.transform());
    GameObject& panel = CreateUiObject(world, "panel", &canvas.transform());
    panel.SetActive(false);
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
    while (driver.Advance() && frames < 600) {
      world.Frame(1.0 / 60.0);
      ++frames;
    }
    failed = driver.failed();
    return frames;
  }

  World world;
  std::ostringstream out, err;
  bool failed = false;
};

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
  EXPECT_EQ(out.str(), "pref Money=250\npref PlayerName=Ann\npref Missing=\n");
  EXPECT_TRUE(world.quitRequested());
}

// Counts the pause calls the application receives.
class PauseCounter : public Component {
 public:
  std::vector<bool> calls;
  void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(ScriptDriverTest, FocusLossHoldsGameTimeWhileItsWaitsCountFramesAndGainingItResumes) {
  PauseCounter& probe = world.CreateObject("probe").AddComponent<PauseCounter>();
  const int frames = Run(
      "wait 0.5\n"
      "focus lost\nfocus lost\n"
      "wait 1\n"
      "focus gained\n"
      "wait 0.25\n"
      "quit\n");
  EXPECT_FALSE(failed) << err.str();
  EXPECT_EQ(frames, 30 + 60 + 15);
  EXPECT_NEAR(world.time().timeAsDouble(), 0.75, 1e-9) << "the second away counts no game time";
  EXPECT_FALSE(world.applicationPaused());
  EXPECT_EQ(probe.calls, (std::vector<bool>{true, false})) << "only a change of focus is news";
}

struct FailCase {
  const char* script;
  const char* message;
};

class ScriptFailure : public ScriptDriverTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailure, PrintsTheLineWithWhatWasExpectedAndFound) {
  Run(GetParam().script);
  EXPECT_TRUE(failed);
  EXPECT_EQ(err.str(), std::string(GetParam().message) + "\n");
}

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
        FailCase{"expect-hidden openButton", "script:1: expected openButton hidden, found it visible"}));

}  // namespace
}  // namespace crumble::app
