/*
 * Pulses the object's scale on a sine of game time, and deactivates the whole object on the death
 * event.
 */
#include "game/arena/PlayerMarker.h"

#include <cmath>
#include <numbers>

#include "game/core/EventManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace crumble {

void PlayerMarker::OnEnable() {
  EventManager::Subscribe(EventKind::ON_DIED, *this, &PlayerMarker::Hide);
}

void PlayerMarker::OnDisable() {
  EventManager::Unsubscribe(EventKind::ON_DIED, *this, &PlayerMarker::Hide);
}

void PlayerMarker::Hide() {
  gameObject().SetActive(false);
}

void PlayerMarker::LateUpdate() {
  if (pulseSeconds <= 0.0f || !world().drawn()) return;
  const double phase = time().timeAsDouble() / static_cast<double>(pulseSeconds) * 2.0 * std::numbers::pi;
  // With the defaults the scale peaks at 1.08 after 0.3 s and bottoms at 0.92 after 0.9 s.
  transform().SetLocalScale(Vec3(1.0f + pulse * static_cast<float>(std::sin(phase))));
}

}  // namespace crumble
