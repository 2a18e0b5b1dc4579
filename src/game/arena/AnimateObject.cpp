#include "game/arena/AnimateObject.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace crumble {

void AnimateObject::Start() {
  if (GameObject* obj = Obj.get()) positionOrigin = obj->transform().position();
}

void AnimateObject::Update() {
  GameObject* obj = Obj.get();
  if (!obj || !world().drawn()) return;  // scenery: nothing but the screen shows it
  const float dt = time().deltaTime();
  if (rotate) obj->transform().Rotate(Vec3(0.0f, 0.0f, 1.0f), rotateSpeed * dt);
  if (!move) return;
  timer += dt * kTwoPi * moveSpeed;
  if (timer > kTwoPi) timer -= kTwoPi;
  // Its own object moves, not Obj: Obj only lends the starting point.
  transform().SetPosition(
      Vec3(positionOrigin.x, positionOrigin.y + range - std::cos(timer) * range, positionOrigin.z));
}

}  // namespace crumble
