// GamepadInput: game controllers through SDL's GameController interface, plugged in before the
// game starts or while it runs (SDL_CONTROLLERDEVICEADDED / REMOVED).
//
// The left stick of whichever pad moved last steers, through the same floating joystick values the
// pointer and the keys give (PointerInput::Steer); A is "confirm" and B "back" (UiKeys.h), as Enter
// and Escape are. Stick values: x right, y up, in the unit disc, with a dead zone at the centre (a
// resting stick reads 0) and the rest of the travel stretched over the whole range.
// Without the controller subsystem (SDL refuses it) there are no pads: one log line says so.
// Not here: what the requests do (the game), the pointer and the keys (PointerInput.h).
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/engine/Math.h"

namespace crumble::desktop {

// A stick's two raw axes (SDL's -32768..32767, y down) as a steering value.
[[nodiscard]] Vec2 StickValue(Sint16 x, Sint16 y) noexcept;

enum class PadRequest : std::uint8_t { None, Confirm, Back };

class GamepadInput {
 public:
  // Starts SDL's controllers at once, or (`startNow` false) only at Start: the window starts them
  // after its first frame is on screen, since looking through the input devices takes a while on
  // some machines. Pads plugged in before then arrive on the first event pump after Start.
  explicit GamepadInput(bool startNow = true);
  ~GamepadInput();
  void Start();
  GamepadInput(const GamepadInput&) = delete;
  GamepadInput& operator=(const GamepadInput&) = delete;

  // Takes the controller events (others are ignored); returns the request a button press makes.
  PadRequest Handle(const SDL_Event& event);
  // The steering value of the last stick that moved; zero with none, or once it is back at rest.
  [[nodiscard]] Vec2 stick() const noexcept { return stick_; }
  [[nodiscard]] std::size_t connected() const noexcept { return pads_.size(); }

 private:
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);

  bool tried_ = false;  // Start has run
  bool started_ = false;
  std::vector<SDL_GameController*> pads_;
  Vec2 stick_{0.0f};
  SDL_JoystickID steering_ = -1;  // the pad whose stick gave `stick_`
};

}  // namespace crumble::desktop
