/*
 * Holds its object at a fixed world-axis offset from the object tagged "Player", found by one
 * lookup a second after Start; while no target is held, Update leaves the position alone.
 */
#include "arena/CameraFollow.h"

#include "platform/engine/World.h"

namespace crumble {

void CameraFollow::Start() {
  Invoke("FindTarget", 1.0f);
}

void CameraFollow::FindTarget() {
  if (GameObject* player = world().FindWithTag("Player")) target = player->handle();
}

void CameraFollow::Update() {
  GameObject* t = target.get();
  if (!t) return;
  transform().SetPosition(t->transform().position() + Vec3(xOffset, yOffset, zOffset));
}

std::span<const NamedMethod> CameraFollow::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&CameraFollow::FindTarget>("FindTarget")};
  return kMethods;
}

}  // namespace crumble
