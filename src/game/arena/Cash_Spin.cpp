#include "game/arena/Cash_Spin.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace crumble {

void Cash_Spin::Update() {
  const int degreesPerSecond = random().Range(kMinSpeed, kMaxSpeed);
  _transform->Rotate(Vec3(0.0f, 1.0f, 0.0f), -static_cast<float>(degreesPerSecond) * time().deltaTime());
}

}  // namespace crumble
