/*
 * Animates a button's scale and its shine with tweens, timed by two sequences. StartAnimation
 * launches PopIn, which sets animationStarted, plays the entrance and hands over to Loop. Loop
 * repeats while that flag is set; StopAnimation clears it and resets the look, and the sequence
 * notices at its next check.
 */
#include "game/screens/ButtonWiggleAnimation.h"

#include "game/liveops/AdvertisementManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
namespace {
constexpr float kPeakScale = 1.05f;
constexpr float kPopInSeconds = 0.75f;
constexpr float kSettleAfterPopInSeconds = 0.25f;
constexpr float kWiggleHalfSeconds = 0.25f;
constexpr float kSweepSeconds = 0.75f;
constexpr float kCyclePauseSeconds = 1.5f;
constexpr float kAfterWiggleSeconds = 0.5f;

// Tweens to `peak`, then back to 1, both in real time.
void ScaleThenSettle(Transform& transform, float peak, float upSeconds, float settleSeconds) {
  Tweens& tweens = Tweens::Of(transform.gameObject().world());
  Handle<GameObject> object = transform.gameObject().handle();
  // The settling tween starts from onComplete, so it follows the rise instead of competing for the
  // same scale. The callback holds a handle, not a reference, because the object may be destroyed
  // before the rise ends.
  tweens.Scale(
      transform, peak, upSeconds,
      {.clock = TweenClock::Real, .onComplete = [object, settleSeconds] {
         if (GameObject* o = object.get())
           Tweens::Of(o->world()).Scale(o->transform(), 1.0f, settleSeconds, {.clock = TweenClock::Real});
       }});
}
}  // namespace

void ButtonWiggleAnimation::Start() {
  if (playOnStart) StartAnimation();
}

void ButtonWiggleAnimation::StartAnimation() {
  if (!gameObject().activeInHierarchy()) return;
  // Asked and not acted on: the animation starts whatever the answer.
  if (startIfVideoAvailable && AdvertisementManager::Instance)
    static_cast<void>(AdvertisementManager::Instance->IsVideoAvailable());
  StartSequence(PopIn());
}

void ButtonWiggleAnimation::StopAnimation() {
  animationStarted = false;
  if (RectTransform* s = shining.get()) s->gameObject().SetActive(false);
  Tweens::Of(world()).Scale(transform(), 1.0f, 0.0f, {.clock = TweenClock::Real});
}

Sequence ButtonWiggleAnimation::PopIn() {
  animationStarted = true;
  if (RectTransform* s = shining.get()) s->gameObject().SetActive(true);
  if (isWigging) {
    Tweens::Of(world()).Scale(transform(), 0.0f, 0.0f, {.clock = TweenClock::Real});
    ScaleThenSettle(transform(), kPeakScale, kPopInSeconds, kSettleAfterPopInSeconds);
  }
  co_await Wait(kPopInSeconds);
  Sweep();
  // If StopAnimation came during the wait above, Loop finds the flag cleared and ends without a
  // cycle.
  StartSequence(Loop());
}

Sequence ButtonWiggleAnimation::Loop() {
  while (animationStarted) {
    // With loopDelay 1, the wiggles start 2.5 s and 3 s into the cycle and the sweep at 3.5 s.
    co_await Wait(loopDelay + kCyclePauseSeconds);
    Wiggle();
    // As long as one whole wiggle (0.25 s up, 0.25 s down), so at normal game speed the first has
    // settled when the second begins.
    co_await Wait(kAfterWiggleSeconds);
    Wiggle();
    co_await Wait(kAfterWiggleSeconds);
    Sweep();
  }
}

void ButtonWiggleAnimation::Wiggle() {
  if (isWigging) ScaleThenSettle(transform(), kPeakScale, kWiggleHalfSeconds, kWiggleHalfSeconds);
}

void ButtonWiggleAnimation::Sweep() {
  RectTransform* s = shining.get();
  if (!s) return;
  // The previous sweep left the shine at shiningMaxPosX, so it is put back at the start edge
  // first.
  s->anchoredPosition.x = shiningMinPosX;
  Tweens::Of(world()).AnchorPos(*s, Axis::X, shiningMaxPosX, kSweepSeconds, {.clock = TweenClock::Real});
}

}  // namespace crumble
