#include "game/arena/Crown.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace crumble {

namespace {

// Ease-out with a small overshoot: 0 at the start, about 1.1 near three quarters, 1 at the end.
[[nodiscard]] float PopScale(float u) noexcept {
  constexpr float kBack = 1.70158f;
  const float v = u - 1.0f;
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
  restRotation_ = transform().localRotation();
  playing_ = SequenceId::None;
  OnAnimationEnd();
}

Vec3 Crown::ShownPosition() const {
  // A crown on a canvas is no point of the world: the sparkle goes where the player sees it, a short
  // way in front of the main camera.
  const RectTransform* rect = gameObject().GetComponent<RectTransform>();
  const Canvas* canvas = RootCanvasOf(gameObject());
  const GameObject* tagged = world().FindWithTag("MainCamera");
  const Camera* camera = tagged ? tagged->GetComponent<Camera>() : world().FindObjectOfType<Camera>();
  if (!rect || !canvas || !camera) return transform().position();
  const Vec2 screen = canvas->ShownScreenSize();
  const Vec2 centre = rect->WorldRect(screen).center();
  return camera->ScreenToWorldPoint(Vec3(centre, sparkleDistance), screen);
}

void Crown::OnAnimationEnd() {
  if (!magicFX.valid()) return;
  const Vec3 at = ShownPosition();
  GameObject& sparkle = world().Instantiate(magicFX);
  sparkle.transform().SetPosition(at);
}

}  // namespace crumble
