// Side_sign_Anim: bobs a side sign up and down in world y along a triangle wave of the game time:
// the sign moves linearly between yCenter − height/2 and yCenter + height/2, one way in height/speed
// seconds. With the defaults it travels from −5 to +5 and back once every 100 s. Its x and z stay.
// Units: world units (height, yCenter); speed is wave units per second of game time.
#pragma once

#include "platform/engine/Component.h"

namespace crumble {

class Side_sign_Anim : public Component {
 public:
  float height = 10.0f;
  float yCenter = 0.0f;
  float speed = 0.2f;

  // The triangle wave: rises from 0 to `length` while t goes from 0 to `length`, falls back by
  // 2·`length`, and repeats; 0 when `length` is not positive.
  [[nodiscard]] static float PingPong(float t, float length) noexcept;

  void Update() override;
};

}  // namespace crumble
