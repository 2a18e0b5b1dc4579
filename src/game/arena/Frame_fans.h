// Frame_fans: spins a fan on its frame about its own z axis, at a speed drawn afresh every frame
// between 200 and 499 degrees per second of game time, so the blades flicker as they turn.
// Runs in every state of the round; touches nothing but its own transform.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace crumble {

class Frame_fans : public Component {
 public:
  static constexpr int kMinSpeed = 200;  // degrees per second
  static constexpr int kMaxSpeed = 500;  // exclusive

  Transform* _transform = nullptr;  // its own transform, cached when first active

  void Awake() override { _transform = &transform(); }
  void Update() override;
};

}  // namespace crumble
