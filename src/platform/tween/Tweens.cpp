/*
 * Animates properties by keeping one record per tween and rewriting the property from elapsed
 * time. The start methods read the current value and pass it to Start, which appends a record; the
 * stage callback then runs Advance, which eases between the two values and writes through Apply.
 * Killing or finishing a tween only marks its record dead, and Advance erases dead records after
 * its loop, because completion callbacks may start or kill tweens while it runs. Install has to
 * run before Of.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <memory>

#include "platform/engine/Assert.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace crumble {
namespace {
// The frame loop's tolerance (World.cpp): a tween of 1 s at 60 frames a second ends on frame 60 even
// though sixty steps of 1/60 do not add up to exactly 1.
constexpr double kTimeEpsilon = 1e-5;
constexpr float kBackOvershoot = 1.70158f;  // the customary "back" constant: about 10% overshoot
}  // namespace

// Clamping first holds an out-of-range time at the curve's ends. OutBack alone leaves the 0 to 1
// range: at t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425, about 1.088.
float Evaluate(Ease ease, float t) noexcept {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (kBackOvershoot + 1.0f) * u * u * u + kBackOvershoot * u * u;
    }
  }
  return t;
}

Tweens& Tweens::Install(World& world) {
  CRUMBLE_ASSERT(!world.Service<Tweens>(), "Tweens::Install runs once per world: use Tweens::Of to reach it");
  Tweens& tweens = world.AddService(std::unique_ptr<Tweens>(new Tweens(world)));
  // The callback keeps a reference, so the service must stay at this address for as long as the
  // stage can run.
  world.AddStageCallback(Stage::Tweens, [&tweens] { tweens.Advance(); });
  return tweens;
}

Tweens& Tweens::Of(const World& world) {
  Tweens* tweens = world.Service<Tweens>();
  CRUMBLE_ASSERT(tweens, "no tweening service: call Tweens::Install(world) when setting the world up");
  return *tweens;
}

// ============================================================================ starting

TweenId Tweens::FieldOfView(Camera& camera, float degrees, float seconds, TweenOptions options) {
  // Scalars are spread over a Vec3 so that one interpolation serves all properties; Apply reads
  // back only x. Axis::X is a filler that Apply ignores here.
  return Start(camera, Property::FieldOfView, Axis::X, Vec3(camera.fieldOfView), Vec3(degrees), seconds,
               std::move(options));
}

TweenId Tweens::Move(Transform& transform, Vec3 position, float seconds, TweenOptions options) {
  return Start(transform.gameObject(), Property::Position, Axis::X, transform.position(), position, seconds,
               std::move(options));
}

TweenId Tweens::LocalMove(Transform& transform, Axis axis, float value, float seconds, TweenOptions options) {
  const float from = transform.localPosition()[static_cast<int>(axis)];
  return Start(transform.gameObject(), Property::LocalAxis, axis, Vec3(from), Vec3(value), seconds,
               std::move(options));
}

TweenId Tweens::Scale(Transform& transform, float scale, float seconds, TweenOptions options) {
  // The start keeps its three components, so a scale of (1, 2, 1) going to 3 passes (2, 2.5, 2) at
  // an eased half and ends uniform.
  return Start(transform.gameObject(), Property::Scale, Axis::X, transform.localScale(), Vec3(scale), seconds,
               std::move(options));
}

TweenId Tweens::Fade(Image& image, float alpha, float seconds, TweenOptions options) {
  return Start(image, Property::Alpha, Axis::X, Vec3(image.alpha()), Vec3(alpha), seconds,
               std::move(options));
}

TweenId Tweens::AnchorPos(RectTransform& rect, Vec2 position, float seconds, TweenOptions options) {
  return Start(rect, Property::Anchored, Axis::X, Vec3(rect.anchoredPosition, 0.0f), Vec3(position, 0.0f),
               seconds, std::move(options));
}

TweenId Tweens::AnchorPos(RectTransform& rect, Axis axis, float value, float seconds, TweenOptions options) {
  CRUMBLE_ASSERT(axis != Axis::Z, "an anchored position has only x and y");
  const float from = rect.anchoredPosition[static_cast<int>(axis)];
  return Start(rect, Property::AnchoredAxis, axis, Vec3(from), Vec3(value), seconds, std::move(options));
}

TweenId Tweens::Start(Tracked& target, Property property, Axis axis, Vec3 from, Vec3 to, float seconds,
                      TweenOptions options) {
  const TweenId id{nextId_++};
  const auto ax = static_cast<std::uint8_t>(axis);
  // No record is made here, so Kill and IsRunning return false for the returned id.
  if (seconds <= 0.0f) {
    Apply(target, property, ax, to);
    if (options.onComplete) options.onComplete();
    return id;
  }
  records_.push_back({id, Handle<Tracked>(&target), property, ax, options.ease, options.clock, false,
                      Now(options.clock), seconds, from, to, std::move(options.onComplete)});
  return id;
}

// ============================================================================ stopping

bool Tweens::Kill(TweenId id) noexcept {
  for (Record& r : records_) {
    if (r.id == id && !r.dead) {
      // Erasing here would shift records under Advance when a callback kills a tween. The stored
      // callback and its captures therefore live until Advance erases the record.
      r.dead = true;
      return true;
    }
  }
  return false;
}

std::size_t Tweens::KillAllOn(const Tracked& target) noexcept {
  std::size_t killed = 0;
  for (Record& r : records_) {
    if (!r.dead && r.target.get() == &target) {
      r.dead = true;
      ++killed;
    }
  }
  return killed;
}

std::size_t Tweens::KillAllOn(const Transform& transform) noexcept {
  return KillAllOn(transform.gameObject());
}

bool Tweens::IsRunning(TweenId id) const noexcept {
  // A destroyed target counts as not running even before Advance has marked the record.
  return std::any_of(records_.begin(), records_.end(),
                     [id](const Record& r) { return r.id == id && !r.dead && r.target; });
}

std::size_t Tweens::runningCount() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [](const Record& r) { return !r.dead && r.target; }));
}

// ============================================================================ advancing

double Tweens::Now(TweenClock clock) const noexcept {
  return clock == TweenClock::Real ? world_.time().realtimeAsDouble() : world_.time().timeAsDouble();
}

// The casts are unchecked: each property must come with the target type its start method passed, a
// GameObject for the transform properties and the component itself for the others.
void Tweens::Apply(Tracked& target, Property property, std::uint8_t axis, Vec3 value) noexcept {
  switch (property) {
    case Property::FieldOfView:
      static_cast<Camera&>(target).fieldOfView = value.x;
      return;
    case Property::Position:
      static_cast<GameObject&>(target).transform().SetPosition(value);
      return;
    case Property::LocalAxis: {
      Transform& t = static_cast<GameObject&>(target).transform();
      // Reads the position afresh so the other two axes keep whatever was written to them since
      // the start.
      Vec3 p = t.localPosition();
      p[axis] = value.x;
      t.SetLocalPosition(p);
      return;
    }
    case Property::Scale:
      static_cast<GameObject&>(target).transform().SetLocalScale(value);
      return;
    case Property::Alpha:
      static_cast<Image&>(target).SetAlpha(value.x);
      return;
    case Property::Anchored:
      static_cast<RectTransform&>(target).anchoredPosition = Vec2(value);
      return;
    case Property::AnchoredAxis:
      static_cast<RectTransform&>(target).anchoredPosition[axis] = value.x;
      return;
  }
}

void Tweens::Advance() {
  // Tweens started by callbacks sit past `n`: their clock has not moved since they were made.
  const std::size_t n = records_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Record& r = records_[i];  // valid until a callback runs: callbacks may grow the vector
    if (r.dead) continue;
    Tracked* target = r.target.get();
    if (!target) {
      r.dead = true;  // its object went: dropped without a word
      continue;
    }
    const double elapsed = Now(r.clock) - r.start;
    if (elapsed + kTimeEpsilon < r.duration) {
      // With OutQuad, 0.5 s into 2 s gives t = 0.25 and e = 0.4375, so a move from 10 to 20 stands
      // at 14.375.
      const float e = Evaluate(r.ease, static_cast<float>(elapsed / r.duration));
      Apply(*target, r.property, r.axis, r.from + (r.to - r.from) * e);
      continue;
    }
    Apply(*target, r.property, r.axis, r.to);
    r.dead = true;
    // Moved to a local because a callback that starts a tween can reallocate records_, which would
    // destroy the function while it runs; r must not be used after the call.
    std::function<void()> done = std::move(r.onComplete);
    if (done) done();
  }
  // Keeps the survivors in order, so creation order still decides which of two tweens on one
  // property writes last.
  std::erase_if(records_, [](const Record& r) { return r.dead; });
}

}  // namespace crumble
