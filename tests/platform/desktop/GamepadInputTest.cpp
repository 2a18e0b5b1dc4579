#include "platform/desktop/GamepadInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace crumble::desktop {
namespace {

TEST(StickValue, RestsInTheDeadZoneAndStretchesTheRestOverTheWholeRange) {
  struct Case {
    const char* what;
    Sint16 x, y;
    Vec2 value;
  } cases[] = {
      {"at rest", 0, 0, {0, 0}},
      {"a worn stick just off centre", 5000, -3000, {0, 0}},
      {"full right", 32767, 0, {1, 0}},
      {"full up (SDL's y runs down)", 0, -32768, {0, 1}},
      {"full down-left, cut to the disc", -32768, 32767, {-0.7071f, -0.7071f}},
      {"halfway right", 19661, 0, {0.5f, 0}},  // 0.6 of the travel: 0.4 of 0.8 past the dead zone
  };
  for (const Case& c : cases) {
    const Vec2 v = StickValue(c.x, c.y);
    EXPECT_NEAR(v.x, c.value.x, 1e-3f) << c.what;
    EXPECT_NEAR(v.y, c.value.y, 1e-3f) << c.what;
  }
}

// A pad plugged in while the game runs, used and pulled out again: SDL's virtual controller stands
// in for one, through the same events a real pad sends.
TEST(GamepadInput, APadPluggedInSteersPressesAAndBAndLetsGoWhenPulledOut) {
  GamepadInput pads;
  std::vector<PadRequest> requests;
  const auto pump = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (const PadRequest r = pads.Handle(e); r != PadRequest::None) requests.push_back(r);
  };
  pump();
  ASSERT_EQ(pads.connected(), 0u);
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  pump();
  EXPECT_EQ(pads.connected(), 1u);

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pump();
  EXPECT_NEAR(pads.stick().x, 1.0f, 1e-3f);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
  pump();
  EXPECT_EQ(requests, (std::vector<PadRequest>{PadRequest::Confirm, PadRequest::Back}));

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(pads.connected(), 0u);
  EXPECT_EQ(pads.stick(), Vec2(0.0f)) << "a pad pulled out mid-turn lets go of the stick";
}

// The window starts its controllers after its first frame: a pad plugged in before then is there
// on the first pump after the start, and none is seen before it.
TEST(GamepadInput, APadPluggedInBeforeALateStartArrivesOnTheFirstPumpAfterIt) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    GTEST_SKIP() << "no virtual controllers here: " << SDL_GetError();
  }
  GamepadInput pads(false);
  const auto pump = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.Handle(e);
  };
  pump();
  EXPECT_EQ(pads.connected(), 0u) << "not started yet";
  pads.Start();
  pads.Start();  // once only
  pump();
  EXPECT_EQ(pads.connected(), 1u);
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(pads.connected(), 0u);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
}  // namespace crumble::desktop
