// Cash_Spin: turns a decorative coin about its own y axis at 200 to 299 degrees per second of game
// time, drawn afresh every frame. Runs in every state of the round; touches only its own transform.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace crumble {

class Cash_Spin : public Component {
 public:
  static constexpr int kMinSpeed = 200;  // degrees per second
  static constexpr int kMaxSpeed = 300;  // exclusive

  Transform* _transform = nullptr;  // its own transform, cached when first active

  void Awake() override { _transform = &transform(); }
  void Update() override;
};

}  // namespace crumble
