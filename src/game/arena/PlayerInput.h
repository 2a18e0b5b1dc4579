// PlayerInput: copies the on-screen joystick's two axes into the PlayerController on the same object
// every frame, from the moment play begins (GAME_STARTED); before that the steering stays 0.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class FloatingJoystick;
class PlayerController;

class PlayerInput : public Component {
 public:
  Handle<FloatingJoystick> joystick;
  Handle<PlayerController> controller;

  // Heard on GAME_STARTED: the active joystick of the scene (the HUD shows it during the countdown).
  void FindJoystick();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};

}  // namespace crumble
