/*
 * Update puts the camera at the target's position plus the offsets, outright or, while blendLeft_
 * is above zero, as a share of the remaining way. Follow starts such a glide, and FindTarget only
 * changes the target.
 */
#include "game/arena/CameraFollow.h"

#include <algorithm>

#include "game/core/EventManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace crumble {

void CameraFollow::Start() {
  Invoke("FindTarget", 1.0f);
}

void CameraFollow::OnEnable() {
  EventManager::Subscribe(EventKind::ON_WIN, *this, &CameraFollow::OnWin);
}

void CameraFollow::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_WIN, *this, &CameraFollow::OnWin);
}

void CameraFollow::OnWin() {
  SetEnabled(false);
}

void CameraFollow::FindTarget() {
  if (GameObject* player = world().FindWithTag("Player")) target = player->handle();
}

void CameraFollow::Follow(GameObject& t, float blendSeconds) {
  // Asking again for the current target changes nothing, so repeated calls don't restart a running
  // glide.
  if (target.get() == &t) return;
  target = t.handle();
  blendSeconds_ = blendLeft_ = std::max(blendSeconds, 0.0f);
}

void CameraFollow::Update() {
  GameObject* t = target.get();
  if (!t) return;
  const Vec3 place = t->transform().position() + Vec3(xOffset, yOffset, zOffset);
  if (blendLeft_ <= 0.0f) {
    transform().SetPosition(place);
    return;
  }
  // Each frame covers its share of what is left, so the glide ends on the target as it moves.
  const float dt = time().deltaTime();
  // With 0.4 s left and 0.1 s frames the shares are 1/4, 1/3, 1/2 and 1; the last lands exactly on
  // the target's place.
  const float share = blendLeft_ <= dt ? 1.0f : dt / blendLeft_;
  blendLeft_ = std::max(blendLeft_ - dt, 0.0f);
  transform().SetPosition(glm::mix(transform().position(), place, share));
}

std::span<const NamedMethod> CameraFollow::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&CameraFollow::FindTarget>("FindTarget")};
  return kMethods;
}

}  // namespace crumble
