/*
 * Plays a scripted pop and turn whenever the animator's kTrigger count changes. Update polls the
 * count and restarts Play, which poses the object from the rest scale and rotation saved in Start,
 * then spawns magicFX if one is set.
 */
#include "arena/Crown.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace crumble {

namespace {

// Ease-out with a small overshoot: 0 at the start, about 1.1 near three quarters, 1 at the end.
[[nodiscard]] float PopScale(float u) noexcept {
  constexpr float kBack = 1.70158f;
  const float v = u - 1.0f;
  // At u = 0, v is -1 and the sum is 1 - 2.70158 + 1.70158 = 0.
  return 1.0f + (kBack + 1.0f) * v * v * v + kBack * v * v;
}

}  // namespace

void Crown::Awake() {
  animator = HandleOf(gameObject().GetComponent<Animator>());
}

void Crown::Start() {
  restScale_ = transform().localScale();
  restRotation_ = transform().localRotation();
}

void Crown::Update() {
  if (!animator) return;
  const std::int64_t plays = animator->TriggerCount(kTrigger);
  if (plays == playsSeen_) return;
  playsSeen_ = plays;
  StopSequence(playing_);
  playing_ = StartSequence(Play());
}

Sequence Crown::Play() {
  // A length of 0 skips the loop, and with it the division by `length`.
  const float length = std::max(animationSeconds, 0.0f);
  float elapsed = 0.0f;
  while (elapsed < length) {
    const float u = elapsed / length;
    transform().SetLocalScale(restScale_ * PopScale(u));
    transform().SetLocalRotation(restRotation_ * glm::angleAxis(glm::radians(turnDegrees * u), kWorldUp));
    co_await NextFrame();
    elapsed += time().deltaTime();
  }
  transform().SetLocalScale(restScale_);
  transform().SetLocalRotation(restRotation_ * glm::angleAxis(glm::radians(turnDegrees), kWorldUp));
  // The finished turn becomes the next starting point: with turnDegrees 90, a second play runs
  // from 90 to 180. A play stopped midway leaves the old start in place.
  restRotation_ = transform().localRotation();
  playing_ = SequenceId::None;
  OnAnimationEnd();
}

void Crown::OnAnimationEnd() {
  if (!magicFX.valid()) return;
  GameObject& sparkle = world().Instantiate(magicFX);
  sparkle.transform().SetPosition(transform().position());
}

}  // namespace crumble
