/*
 * Feeds made-up pointer, key and pad input to PointerInput and checks what buttons, drag areas,
 * joysticks and input fields do with it. Each test builds widgets on one canvas, then sends Down,
 * Move and Up in window pixels with y down, as a window would. What a press holds is kept per
 * pointer between those calls, so their order and the pointer's id matter. Results are read from
 * the widgets' state and from listeners that count clicks or collect drags.
 */
#include "platform/desktop/PointerInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"

namespace crumble::desktop {
namespace {

// A 1080 × 1920 canvas on a 540 × 960 window: reference pixels are half a screen pixel.
class PointerInputTest : public ::testing::Test {
 protected:
  // Widget's factor of two and the drag offsets expected below rest on this size; changing it
  // means changing them.
  const Vec2 screen{540.0f, 960.0f};
  // Members are built in the order they are declared, and both `canvas` and `input` are made from
  // `world`, so it must come first.
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  PointerInput input{world};

  void SetUp() override { canvas.AddComponent<Canvas>(); }

  // A widget centred at `center` screen pixels, `size` screen pixels wide and high.
  GameObject& Widget(const char* name, Vec2 center, float size) {
    GameObject& o = CreateUiObject(world, name, &canvas.transform());
    auto* rt = o.GetComponent<RectTransform>();
    // The anchor is the parent's top-left corner with y up, hence the minus sign below: a centre
    // of (270, 700) on the screen becomes (540, -1400) in reference pixels.
    rt->SetAnchor({0.0f, 1.0f});
    rt->anchoredPosition = Vec2(center.x * 2.0f, -center.y * 2.0f);
    rt->sizeDelta = Vec2(size * 2.0f);
    o.AddComponent<Image>();
    return o;
  }
  Button& CountingButton(const char* name, Vec2 center, float size, int& clicks) {
    Button& b = Widget(name, center, size).AddComponent<Button>();
    // The listener keeps a reference to the caller's counter, so the counter must live for as long
    // as the button can be clicked.
    b.onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
};

TEST_F(PointerInputTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
  int clicks = 0;
  Button& button = CountingButton("startButton", {270, 700}, 100, clicks);
  struct Case {
    const char* what;
    Vec2 down, up;
    int clicks;
  } cases[] = {
      {"press and release on it", {270, 700}, {280, 710}, 1},
      {"released elsewhere", {270, 700}, {270, 400}, 0},
      {"pressed elsewhere, released on it", {270, 400}, {270, 700}, 0},
  };
  // The cases share one button and one PointerInput, so a press left over from one case would show
  // up in the next.
  for (const Case& c : cases) {
    clicks = 0;
    input.Down(c.down, screen);
    input.Move(c.up, screen);
    input.Up(c.up, screen);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_FALSE(button.pressed) << c.what;
  }
}

// A row that drags with a button on it: a short wobble is still a click, a longer move is a drag
// that reports its offsets in reference pixels (y up) and clicks nothing.
TEST_F(PointerInputTest, APressThatMovesFarEnoughDragsItsAreaInsteadOfClicking) {
  GameObject& row = Widget("stripView", {270, 500}, 400);
  std::vector<Vec2> drags;
  // The listener stores each offset by itself, so the test can tell one step per move from a
  // running total.
  row.AddComponent<DragArea>().onDrag.AddListener([&drags](Vec2 by) { drags.push_back(by); });
  int clicks = 0;
  GameObject& cell = CreateUiObject(world, "cell", &row.transform());
  // 200 reference pixels are 100 on the screen, so the presses at (270, 500) land on the cell
  // while the row around it is what drags.
  cell.GetComponent<RectTransform>()->sizeDelta = Vec2(200.0f);
  cell.AddComponent<Image>();
  cell.AddComponent<Button>().onClick.AddListener([&clicks] { ++clicks; });

  input.Down({270, 500}, screen);
  input.Move({276, 500}, screen);
  input.Up({276, 500}, screen);
  EXPECT_EQ(clicks, 1) << "a wobble under the drag distance is a click";
  EXPECT_TRUE(drags.empty());

  input.Down({270, 500}, screen);
  // This goes 20 pixels left and 5 down, far enough to drag. The first offset covers all of it
  // from the press: (-20, 5) doubled with y flipped is (-40, -10).
  input.Move({250, 505}, screen);
  // Later offsets count from the previous move: 10 more pixels left give (-20, 0).
  input.Move({240, 505}, screen);
  EXPECT_FALSE(cell.GetComponent<Button>()->pressed) << "the drag lets go of the button";
  input.Up({240, 505}, screen);
  EXPECT_EQ(clicks, 1) << "a drag clicks nothing";
  ASSERT_EQ(drags.size(), 2u);
  EXPECT_EQ(drags[0], Vec2(-40.0f, -10.0f)) << "screen pixels are two reference pixels, y up";
  EXPECT_EQ(drags[1], Vec2(-20.0f, 0.0f));

  drags.clear();
  // The row is 400 pixels high around y = 500, so it ends at 700.
  input.Down({100, 900}, screen);  // outside the row
  input.Move({20, 900}, screen);
  input.Up({20, 900}, screen);
  EXPECT_TRUE(drags.empty());
}

TEST_F(PointerInputTest, PressFeedbackFollowsThePointer) {
  int clicks = 0;
  Button& button = CountingButton("startButton", {270, 700}, 100, clicks);
  input.Down({270, 700}, screen);
  EXPECT_TRUE(button.pressed);
  // Leaving the button doesn't end the press: the pointer still holds it, which is why coming back
  // shows it pressed again and the release clicks.
  input.Move({270, 300}, screen);
  EXPECT_FALSE(button.pressed) << "dragged off: no longer shown pressed";
  input.Move({260, 690}, screen);
  EXPECT_TRUE(button.pressed) << "back on it";
  input.Up({260, 690}, screen);
  EXPECT_FALSE(button.pressed);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTest, TheTopmostWidgetTakesThePress) {
  int below = 0, above = 0;
  CountingButton("under", {270, 500}, 200, below);
  CountingButton("over", {270, 500}, 80, above);  // created later: drawn on top
  input.Down({270, 500}, screen);
  input.Up({270, 500}, screen);
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);
  // The small button spans 230 to 310 across and 460 to 540 down; the big one spans 170 to 370 and
  // 400 to 600.
  input.Down({200, 450}, screen);  // outside the small one, inside the big one
  input.Up({200, 450}, screen);
  EXPECT_EQ(below, 1);
}

TEST_F(PointerInputTest, AButtonThatTakesNoInputIsNotClicked) {
  int clicks = 0;
  Button& button = CountingButton("b", {100, 100}, 80, clicks);
  button.interactable = false;
  input.Down({100, 100}, screen);
  EXPECT_FALSE(button.pressed);
  input.Up({100, 100}, screen);
  button.interactable = true;
  input.Down({100, 100}, screen);
  // The release must look at `interactable` again, since the press was accepted while it was still
  // on.
  button.interactable = false;  // switched off while held
  input.Up({100, 100}, screen);
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerInputTest, TheJoystickAppearsWhereThePointerGoesDown) {
  GameObject& area = CreateUiObject(world, "joystick", &canvas.transform());
  area.GetComponent<RectTransform>()->Stretch();
  FloatingJoystick& stick = area.AddComponent<FloatingJoystick>();
  stick.radius = 100.0f;  // reference pixels: 50 screen pixels
  input.Down({200, 600}, screen);
  EXPECT_TRUE(stick.visible());
  EXPECT_FLOAT_EQ(stick.basePosition().x, 200.0f);
  // The move is 25 right and 50 up over a radius of 50, so (0.5, 1). Its length is 1.118, past the
  // rim, so it is scaled back to length 1: about (0.447, 0.894).
  input.Move({225, 550}, screen);  // half the travel right, the whole travel up
  EXPECT_NEAR(stick.Horizontal(), 0.5f * (1.0f / std::sqrt(1.25f)), 1e-3f);
  EXPECT_GT(stick.Vertical(), 0.8f) << "up on the screen is a positive Vertical";
  input.Up({225, 550}, screen);
  EXPECT_FALSE(stick.visible());
  EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
}

TEST_F(PointerInputTest, SteeringKeysOrAPadsStickDriveTheShownJoystickUntilReleased) {
  GameObject& area = CreateUiObject(world, "joystick", &canvas.transform());
  area.GetComponent<RectTransform>()->Stretch();
  FloatingJoystick& stick = area.AddComponent<FloatingJoystick>();
  // Opposite keys cancel, and two keys at right angles are scaled to length 1, so each axis gets
  // 0.7071. A pad value inside the unit circle passes through unchanged, with y up.
  struct Case {
    SteerKeys keys;
    Vec2 pad;
    Vec2 value;
  } cases[] = {
      {{.left = true}, {0, 0}, {-1, 0}},
      {{.up = true}, {0, 0}, {0, 1}},
      {{.right = true, .down = true}, {0, 0}, {0.7071f, -0.7071f}},
      {{.left = true, .right = true}, {0, 0}, {0, 0}},
      {{}, {0.5f, -0.25f}, {0.5f, -0.25f}},
      {{.up = true}, {1, 0}, {0, 1}},  // held keys win over the pad
  };
  for (const Case& c : cases) {
    input.Steer(c.keys, c.pad);
    EXPECT_NEAR(stick.Horizontal(), c.value.x, 1e-3f);
    EXPECT_NEAR(stick.Vertical(), c.value.y, 1e-3f);
  }
  input.Steer({.up = true});
  input.Steer({});
  EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f) << "letting go of the keys lets go of the stick";
  input.Steer({}, {0, 1});
  input.Steer({}, {0, 0});
  EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f) << "a pad's stick back at rest lets go too";
  // The stick is already at rest here, so a zero afterwards shows that the key was ignored.
  area.SetActive(false);
  input.Steer({.up = true});
  EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f) << "a hidden joystick is not steered";
}

TEST(PointsToPixels, MapsWindowPointsOntoTheDrawable) {
  struct Case {
    const char* what;
    Vec2 point, points, pixels, expected;
  } cases[] = {
      {"a plain screen", {100, 200}, {540, 960}, {540, 960}, {100, 200}},
      {"a double-density screen", {100, 200}, {540, 960}, {1080, 1920}, {200, 400}},
      {"a 1.5 density, far corner", {1280, 720}, {1280, 720}, {1920, 1080}, {1920, 1080}},
      {"a window with no size yet", {10, 20}, {0, 0}, {0, 0}, {10, 20}},
  };
  for (const Case& c : cases) {
    // Each axis is scaled by pixels over points: 100 x 1080 / 540 = 200. A window of zero size
    // gives the point back unchanged, so nothing is divided by zero.
    const Vec2 at = PointsToPixels(c.point, c.points, c.pixels);
    EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.what;
  }
}

TEST_F(PointerInputTest, APressElsewhereEndsEditingTheField) {
  InputField& field = Widget("nameField", {270, 300}, 120).AddComponent<InputField>();
  input.Down({270, 300}, screen);
  input.Up({270, 300}, screen);
  EXPECT_TRUE(field.focused);
  EXPECT_EQ(input.focusedField(), &field);
  // The field loses focus on the press itself, without waiting for the release.
  input.Down({270, 800}, screen);
  EXPECT_FALSE(field.focused);
  EXPECT_EQ(input.focusedField(), nullptr);
}

// Two thumbs on a touch screen: one steers the joystick that covers the screen, the other presses a
// button over it. Each keeps what it holds whichever lifts first, and a finger that lands on the held
// joystick neither moves its base nor takes it over.
TEST_F(PointerInputTest, EachFingerKeepsWhatItHoldsWhicheverLiftsFirst) {
  // The joystick's area is made before the button, so the button lies on top and takes the presses
  // that land on it.
  GameObject& area = CreateUiObject(world, "joystick", &canvas.transform());
  area.GetComponent<RectTransform>()->Stretch();
  FloatingJoystick& stick = area.AddComponent<FloatingJoystick>();
  stick.radius = 100.0f;  // reference pixels: 50 screen pixels
  int clicks = 0;
  Button& button = CountingButton("jumpButton", {450, 800}, 100, clicks);
  // The values only need to differ; a finger must use the same id for its Down, Move and Up.
  constexpr PointerId kThumb = 7, kOther = 8;
  // Both orders run on the same widgets and input, so the second round also shows that the first
  // left nothing held.
  for (const bool stickLiftsFirst : {false, true}) {
    SCOPED_TRACE(stickLiftsFirst ? "the steering finger lifts first" : "the button finger lifts first");
    clicks = 0;
    input.Down({200, 600}, screen, kThumb);
    // 50 screen pixels up is the full radius, so Vertical is 1 until this finger moves or lifts.
    input.Move({200, 550}, screen, kThumb);
    input.Down({450, 800}, screen, kOther);
    EXPECT_TRUE(button.pressed);
    input.Move({455, 805}, screen, kOther);
    EXPECT_GT(stick.Vertical(), 0.9f) << "the other finger's move is not the stick's";
    EXPECT_FLOAT_EQ(stick.basePosition().x, 200.0f);

    if (stickLiftsFirst) {
      input.Up({200, 550}, screen, kThumb);
      EXPECT_FALSE(stick.visible());
      EXPECT_TRUE(button.pressed) << "the button is still held";
      input.Up({455, 805}, screen, kOther);
    } else {
      input.Up({455, 805}, screen, kOther);
      EXPECT_EQ(clicks, 1);
      EXPECT_TRUE(stick.visible()) << "the stick is still held";
      EXPECT_GT(stick.Vertical(), 0.9f);
      // With nothing held, this same call lets go of a stick that keys were steering; here it must
      // leave the finger's hold alone.
      input.Steer({});
      EXPECT_GT(stick.Vertical(), 0.9f) << "no key steering while a finger holds the stick";
      // This point is outside the button, so the tap falls on the area that the first finger
      // already holds.
      input.Down({400, 300}, screen, kOther);  // a tap on the held joystick
      input.Move({420, 320}, screen, kOther);
      input.Up({420, 320}, screen, kOther);
      EXPECT_FLOAT_EQ(stick.basePosition().x, 200.0f);
      EXPECT_GT(stick.Vertical(), 0.9f);
      input.Up({200, 550}, screen, kThumb);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.pressed);
    EXPECT_FALSE(stick.visible());
    EXPECT_EQ(input.pressedButton(), nullptr);
  }
}

// A press whose release never came (the window lost the touch) is let go when its pointer goes down
// again, without a click; an ad taking the screen lets go of every finger.
TEST_F(PointerInputTest, ALostReleaseOrACancelLetsGoWithoutAClick) {
  // Both buttons add to one counter, so the zero at the end covers them both.
  int clicks = 0;
  Button& first = CountingButton("startButton", {270, 700}, 100, clicks);
  Button& second = CountingButton("skinsButton", {100, 100}, 100, clicks);
  input.Down({270, 700}, screen, 1);
  input.Down({100, 100}, screen, 1);
  EXPECT_FALSE(first.pressed);
  EXPECT_TRUE(second.pressed);
  // Now pointer 2 holds the first button while pointer 1 still holds the second, so Cancel has two
  // presses to let go of.
  input.Down({270, 700}, screen, 2);
  input.Cancel();
  EXPECT_FALSE(first.pressed);
  EXPECT_FALSE(second.pressed);
  // These releases come after the cancel and land on the buttons their pointers had pressed, yet
  // must not click.
  input.Up({270, 700}, screen, 2);
  input.Up({100, 100}, screen, 1);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace crumble::desktop
