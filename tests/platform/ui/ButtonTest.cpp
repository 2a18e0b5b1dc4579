/*
 * Clicks buttons and edits text fields in a small World and checks which callbacks run, in what
 * order and how often. In the ButtonTest cases, listeners made by Note append a word to a shared
 * journal, so one comparison shows both order and count. The parameterised suites build their own
 * state per case instead. Destroyed objects go away when World::Frame runs, so tests about
 * destruction advance a frame before they look at the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiQuery.h"
#include "support/CaseNames.h"

namespace crumble {
namespace {

using Journal = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

// A component that adds its own click listener, as screens do when enabled.
struct Screen : Component {};

class ButtonTest : public ::testing::Test {
 protected:
  // button is a reference bound here, so world must stay declared above it: members are
  // initialised in declaration order.
  ButtonTest() : button(CreateUiObject(world, "yesButton").AddComponent<Button>()) {}
  // The returned listener captures this, so it may run only while the fixture lives.
  std::function<void()> Note(std::string what) {
    return [this, what] { journal.push_back(what); };
  }
  World world;
  Button& button;
  Journal journal;
};

TEST_F(ButtonTest, ClickRunsListenersInTheOrderTheyWereAdded) {
  button.onClick.AddListener(Note("a"));
  button.onClick.AddListener(Note("b"));
  button.onClick.AddListener(Note("c"));
  EXPECT_TRUE(button.Click());
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(journal, (Journal{"a", "b", "c", "a", "b", "c"}));
}

// One way to make a button refuse clicks. A plain function pointer is enough because the lambdas
// in the table capture nothing.
struct Blocker {
  const char* name;
  void (*apply)(Button&);
};

// GoogleTest finds this through the argument's namespace. Without it, a failing case would be
// printed as raw bytes.
void PrintTo(const Blocker& c, std::ostream* os) {
  *os << c.name;
}

class ButtonBlockedTest : public ::testing::TestWithParam<Blocker> {};

TEST_P(ButtonBlockedTest, ClickDoesNothing) {
  World world;
  GameObject& panel = CreateUiObject(world, "panel");
  // The button needs a parent because the ParentInactive case follows parent() and hides that
  // object.
  Button& button = CreateUiObject(world, "b", &panel.transform()).AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  GetParam().apply(button);
  EXPECT_FALSE(button.Click());
  EXPECT_EQ(clicks, 0);
}

// The last argument names the cases. GoogleTest accepts only letters, digits and underscores
// there, with no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Blockers, ButtonBlockedTest,
    ::testing::Values(Blocker{"NotInteractable", [](Button& b) { b.interactable = false; }},
                      Blocker{"Disabled", [](Button& b) { b.SetEnabled(false); }},
                      Blocker{"ObjectInactive", [](Button& b) { b.gameObject().SetActive(false); }},
                      Blocker{"ParentInactive",
                              [](Button& b) { b.transform().parent()->gameObject().SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ChangesDuringAClickTakeEffectOnTheNextClick) {
  ListenerId b{}, c{};
  button.onClick.AddListener([&] {
    journal.push_back("a");
    // c starts at zero, which counts as None, so only the first click adds the listener. The
    // second click finds c set and leaves the list with a single "c".
    if (c == ListenerId::None) c = button.onClick.AddListener(Note("c"));
    button.onClick.RemoveListener(b);
  });
  // The first listener captured b by reference, so it sees this id although it was added earlier.
  b = button.onClick.AddListener(Note("b"));
  button.Click();
  EXPECT_EQ(journal, (Journal{"a", "b"}))
      << "b was removed during the click, c added: neither changes this one";
  journal.clear();
  button.Click();
  EXPECT_EQ(journal, (Journal{"a", "c"}));
}

// The journal covers both clicks: the first runs "a" and "b" from the list as it stood at the
// start, the second finds nothing to run.
TEST_F(ButtonTest, RemoveAllDuringAClickStillFinishesIt) {
  button.onClick.AddListener([&] {
    journal.push_back("a");
    button.onClick.RemoveAllListeners();
  });
  button.onClick.AddListener(Note("b"));
  button.Click();
  button.Click();
  EXPECT_EQ(journal, (Journal{"a", "b"}));
}

TEST_F(ButtonTest, OwnerRemovesOnlyItsOwnListeners) {
  Screen& mine = world.CreateObject("mine").AddComponent<Screen>();
  Screen& other = world.CreateObject("other").AddComponent<Screen>();
  button.onClick.AddListener(mine, Note("mine1"));
  button.onClick.AddListener(other, Note("other"));
  // This overload takes a handle instead of the component, yet the listener counts as mine's,
  // which makes the removal below return 2.
  const ListenerId second = button.onClick.AddListener(HandleOf(mine), Note("mine2"));
  button.onClick.AddListener(Note("nobody"));
  EXPECT_EQ(button.onClick.RemoveListenersOf(mine), 2u);
  EXPECT_FALSE(button.onClick.RemoveListener(second)) << "already gone";
  button.Click();
  EXPECT_EQ(journal, (Journal{"other", "nobody"}));
}

TEST_F(ButtonTest, ListenerOfADestroyedOwnerIsSkippedAndForgotten) {
  Screen& owner = world.CreateObject("screen").AddComponent<Screen>();
  button.onClick.AddListener(owner, Note("dead"));
  button.onClick.AddListener(Note("alive"));
  world.Destroy(owner.gameObject());
  world.Frame(kFrame);
  // Counted before the next click, so forgetting the listener must not depend on a click
  // happening.
  EXPECT_EQ(button.onClick.listenerCount(), 1u);
  button.Click();
  EXPECT_EQ(journal, (Journal{"alive"}));
}

TEST_F(ButtonTest, ListenerMayDestroyTheButtonItClicks) {
  button.onClick.AddListener([&] { world.Destroy(button.gameObject()); });
  button.onClick.AddListener(Note("after"));
  button.Click();
  world.Frame(kFrame);
  EXPECT_EQ(journal, (Journal{"after"})) << "destruction waits for the end of the frame";
  // button refers to a destroyed object by now, so the check goes by name.
  EXPECT_EQ(world.Find("yesButton"), nullptr);
}

TEST(InputFieldTest, EndEditGivesTheTextCutToTheLimitInCodePoints) {
  World world;
  InputField& field = CreateUiObject(world, "nameInput").AddComponent<InputField>();
  // Four code points of the input are Z, o, ë and the space. That is five bytes in UTF-8, so a cut
  // by bytes would lose the space.
  field.characterLimit = 4;
  std::vector<std::string> edits;
  field.onEndEdit.AddListener([&](const std::string& text) { edits.push_back(text); });
  EXPECT_TRUE(field.SetTextAndEndEdit("Zoë Åsa"));
  EXPECT_EQ(field.text(), "Zoë ");
  field.interactable = false;
  EXPECT_FALSE(field.SetTextAndEndEdit("Bob"));
  EXPECT_EQ(field.text(), "Zoë ") << "a field that takes no input keeps its text";
  // One entry: the refused edit neither changed the text nor raised onEndEdit.
  EXPECT_EQ(edits, (std::vector<std::string>{"Zoë "}));
}

struct PrefixCase {
  const char* text;
  int limit;
  const char* prefix;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " cut at " << c.limit;
}

class Utf8PrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Utf8PrefixTest, CutsAtACodePointBoundary) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(Utf8Prefix(c.text, c.limit), c.prefix);
}

// A limit of 0 means no limit. In the longest case, a limit of 2 keeps a three-byte and a
// four-byte sequence, seven bytes in all. A letter right after a hex escape must not be a hex
// digit, or it would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8PrefixTest,
    ::testing::Values(PrefixCase{"abc", 0, "abc"}, PrefixCase{"abc", 5, "abc"}, PrefixCase{"abc", 3, "abc"},
                      PrefixCase{"abcd", 3, "abc"}, PrefixCase{"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},
                      PrefixCase{"\xE2\x82\xAC\xF0\x9F\x98\x80x", 2, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      PrefixCase{"", 2, ""}),
    ValueNamed());

}  // namespace
}  // namespace crumble
