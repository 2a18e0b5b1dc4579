#include "platform/desktop/GamepadInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace crumble::desktop {

namespace {
// A fifth of the travel: worn sticks rest a little off centre.
constexpr float kDeadZone = 0.2f;
}  // namespace

Vec2 StickValue(Sint16 x, Sint16 y) noexcept {
  // -32768 reads a hair past -1: the unit-disc cut below takes it back.
  const Vec2 raw(static_cast<float>(x) / 32767.0f, -static_cast<float>(y) / 32767.0f);
  const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
  if (length <= kDeadZone) return Vec2(0.0f);
  const float stretched = std::min((length - kDeadZone) / (1.0f - kDeadZone), 1.0f);
  return raw * (stretched / length);
}

GamepadInput::GamepadInput(bool startNow) {
  if (startNow) Start();
}

void GamepadInput::Start() {
  if (tried_) return;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log(std::string("desktop: no game controllers (") + SDL_GetError() + ")");
    return;
  }
  started_ = true;
  // Pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events too, on the first pump.
}

GamepadInput::~GamepadInput() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadInput::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* pad : pads_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;  // already open
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log(std::string("desktop: cannot open a game controller (") + SDL_GetError() + ")");
    return;
  }
  pads_.push_back(pad);
  const char* name = SDL_GameControllerName(pad);
  Log(std::string("desktop: game controller connected: ") + (name ? name : "unnamed"));
}

void GamepadInput::Close(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
    SDL_GameControllerClose(*it);
    pads_.erase(it);
    Log("desktop: game controller disconnected");
    break;
  }
  if (id == steering_) {  // a pad pulled out mid-turn lets go of the stick
    stick_ = Vec2(0.0f);
    steering_ = -1;
  }
}

PadRequest GamepadInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
      SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.caxis.which);
      if (!pad) break;
      const Vec2 value = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                                    SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
      // A resting pad does not take the stick from one that is steering.
      if (value != Vec2(0.0f) || e.caxis.which == steering_) {
        stick_ = value;
        steering_ = value != Vec2(0.0f) ? e.caxis.which : -1;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) return PadRequest::Confirm;
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) return PadRequest::Back;
      break;
    default:
      break;
  }
  return PadRequest::None;
}

}  // namespace crumble::desktop
