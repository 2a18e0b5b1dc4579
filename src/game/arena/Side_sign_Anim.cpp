/*
 * Derives the sign's height from absolute time, not by adding steps, so undrawn frames cause no
 * drift.
 */
#include "game/arena/Side_sign_Anim.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace crumble {

float Side_sign_Anim::PingPong(float t, float length) noexcept {
  if (!(length > 0.0f)) return 0.0f;
  // For length 10, t = 13 gives phase 13 and 10 − |13 − 10| = 7.
  const float phase = std::fmod(std::fabs(t), 2.0f * length);
  return length - std::fabs(phase - length);
}

void Side_sign_Anim::Update() {
  if (!world().drawn()) return;
  const float p = PingPong(time().time() * speed, height);
  const Vec3 at = transform().position();
  transform().SetPosition(Vec3(at.x, yCenter + p - 0.5f * height, at.z));
}

}  // namespace crumble
