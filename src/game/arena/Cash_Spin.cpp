/*
 * The random draw comes before the drawn check, so the generator advances equally either way; the
 * turn about y is negative.
 */
#include "game/arena/Cash_Spin.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace crumble {

void Cash_Spin::Update() {
  const int degreesPerSecond = random().Range(kMinSpeed, kMaxSpeed);  // drawn even when not shown
  if (!world().drawn()) return;
  _transform->Rotate(Vec3(0.0f, 1.0f, 0.0f), -static_cast<float>(degreesPerSecond) * time().deltaTime());
}

}  // namespace crumble
