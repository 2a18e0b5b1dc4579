/*
 * Drives a FloatingJoystick by direct input and by pointer gestures, and checks the direction it
 * reports. PointerDown fixes the base, PointerDrag measures from it, and PointerUp or hiding the
 * object brings the direction back to zero. Pointer positions are screen pixels with y down, while
 * directions have y up and a length of at most 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UiQuery.h"

namespace crumble {
namespace {

constexpr float kEps = 1e-5f;

// Both axes are checked even if the first fails, so a failure shows the whole vector.
void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, kEps) << what;
  EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

class JoystickTest : public ::testing::Test {
 protected:
  JoystickTest() {
    GameObject& canvas = CreateUiObject(world, "Canvas");
    canvas.AddComponent<Canvas>();
    // The canvas above the joystick supplies the scale that turns the radius into screen pixels.
    joystick = &CreateUiObject(world, "joystick", &canvas.transform()).AddComponent<FloatingJoystick>();
    joystick->radius = 100.0f;  // reference pixels: 50 screen pixels on a 540x960 screen
  }
  World world;
  FloatingJoystick* joystick;
};

// Cutting keeps the direction: (3, 0) becomes (1, 0). The input (0.8, 0.8) is cut too, as its
// length is about 1.13 although neither axis exceeds 1.
TEST_F(JoystickTest, SetInputIsCutToTheUnitDisc) {
  const std::pair<Vec2, Vec2> cases[] = {
      {{0.3f, -0.4f}, {0.3f, -0.4f}},
      {{1, 0}, {1, 0}},
      {{3, 0}, {1, 0}},
      {{-2, 2}, {-0.70710678f, 0.70710678f}},
      {{0.8f, 0.8f}, {0.70710678f, 0.70710678f}},
  };
  for (const auto& [in, out] : cases) {
    joystick->SetInput(in);
    ExpectVec({joystick->Horizontal(), joystick->Vertical()}, out,
              "input " + std::to_string(in.x) + "," + std::to_string(in.y));
  }
}

TEST_F(JoystickTest, PointerOffsetOverTheRadiusInCanvasScale) {
  const Vec2 down{200, 700};
  ASSERT_TRUE(joystick->PointerDown(down, {540, 960}));
  EXPECT_TRUE(joystick->visible());
  ExpectVec(joystick->Direction(), {0, 0}, "the stick appears where the finger lands");
  // Screen y runs down, so a drag up the screen is a positive Vertical.
  const std::pair<Vec2, Vec2> drags[] = {
      {{225, 700}, {0.5f, 0}},
      {{200, 650}, {0, 1}},
      {{200, 730}, {0, -0.6f}},
      {{200, 500}, {0, 1}},
      {{300, 600}, {0.70710678f, 0.70710678f}},
  };
  // Drags are measured from the landing point, not from the previous drag, so the rows do not
  // build on each other. 25 pixels right over a radius of 50 gives 0.5. 200 pixels up would give 4
  // and is cut to 1.
  for (const auto& [at, value] : drags) {
    joystick->PointerDrag(at);
    ExpectVec(joystick->Direction(), value, "drag to " + std::to_string(at.x) + "," + std::to_string(at.y));
    // The knob follows the cut value, so it stays within 50 pixels of the base: the drag to (200,
    // 500) leaves it at (200, 650). The minus turns y up back into screen y.
    ExpectVec(joystick->knobPosition(), down + Vec2(value.x, -value.y) * 50.0f, "knob");
  }
  EXPECT_EQ(joystick->basePosition(), down);
  joystick->PointerUp();
  EXPECT_FALSE(joystick->visible());
  ExpectVec(joystick->Direction(), {0, 0}, "released");
}

TEST_F(JoystickTest, SameGestureGivesTheSameValuesOnALargerScreen) {
  joystick->PointerDown({400, 1400}, {1080, 1920});
  // The scale is 1 on this screen, so the offset is (0.6, 0.8), whose length is just 1 and needs
  // no cut.
  joystick->PointerDrag({460, 1320});  // 60 right, 80 up of a 100-pixel radius
  ExpectVec(joystick->Direction(), {0.6f, 0.8f});
}

TEST_F(JoystickTest, HidingTheJoystickReleasesIt) {
  joystick->PointerDown({100, 100}, {540, 960});
  joystick->PointerDrag({150, 100});
  // No PointerUp is sent: hiding alone must end the gesture, or the stick would stay at full
  // right.
  joystick->gameObject().SetActive(false);
  EXPECT_FALSE(joystick->visible());
  ExpectVec(joystick->Direction(), {0, 0});
  EXPECT_FALSE(joystick->PointerDown({100, 100}, {540, 960})) << "a hidden joystick takes no pointer";
  // A drag after a refused PointerDown must not start a gesture.
  joystick->PointerDrag({150, 100});
  ExpectVec(joystick->Direction(), {0, 0});
}

// The dead zone goes by length: (0.1, 0.1) is about 0.14 long and gives zero under a zone of 0.2.
// Beyond the zone the value is not rescaled, so 0.3 stays 0.3. Snapping picks a direction and
// gives it full length, even for a drag about halfway out.
TEST_F(JoystickTest, DeadZoneAxesAndSnapping) {
  struct Case {
    const char* name;
    void (*setup)(FloatingJoystick&);
    Vec2 offset;  // in units of the radius, y up
    Vec2 value;
  };
  const Case cases[] = {
      {"InsideDeadZone", [](FloatingJoystick& j) { j.deadZone = 0.2f; }, {0.1f, 0.1f}, {0, 0}},
      {"OutsideDeadZone", [](FloatingJoystick& j) { j.deadZone = 0.2f; }, {0.3f, 0}, {0.3f, 0}},
      {"HorizontalOnly",
       [](FloatingJoystick& j) { j.axes = JoystickAxes::HorizontalOnly; },
       {0.3f, 0.6f},
       {0.3f, 0}},
      {"VerticalOnly",
       [](FloatingJoystick& j) { j.axes = JoystickAxes::VerticalOnly; },
       {0.3f, 0.6f},
       {0, 0.6f}},
      {"SnapNearlyVertical", [](FloatingJoystick& j) { j.snapX = j.snapY = true; }, {0.1f, 0.5f}, {0, 1}},
      {"SnapDiagonal",
       [](FloatingJoystick& j) { j.snapX = j.snapY = true; },
       {-0.4f, -0.5f},
       {-0.70710678f, -0.70710678f}},
  };
  for (const Case& c : cases) {
    // A new joystick per case keeps one case's settings out of the next. It has no canvas, so its
    // scale is 1 and j.radius can be used as screen pixels below.
    FloatingJoystick& j = CreateUiObject(world, c.name).AddComponent<FloatingJoystick>();
    c.setup(j);
    j.PointerDown({500, 500}, {1080, 1920});
    j.PointerDrag(Vec2(500, 500) + Vec2(c.offset.x, -c.offset.y) * j.radius);
    ExpectVec(j.Direction(), c.value, c.name);
  }
}

}  // namespace
}  // namespace crumble
