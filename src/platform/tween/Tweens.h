// Tweens: properties that move smoothly to a target value over a duration.
//
// What can be tweened: a camera's field of view, an object's world position, one axis of its local
// position, its uniform local scale, an image's opacity (colour alpha) and a RectTransform's anchored
// position (both axes or one). Units are those of the property: degrees, world units, reference
// pixels; durations are seconds of game time (scaled by timeScale, so timeScale 0 holds the tween) or
// of real time (unscaled), as the options say.
//
//   Tweens& tweens = Tweens::Of(world());
//   tweens.Scale(transform(), 1.05f, 0.75f, {.clock = TweenClock::Real, .onComplete = [this] { Settle(); }});
//   tweens.Fade(notEnoughCashImg, 0.0f, 1.0f);  // ease-out quadratic, game time
//
// Contract:
// - The start value is read when the tween is created. A duration of 0 (or less) sets the end value
//   and calls the completion callback at once, inside the call that creates it.
// - Tweens advance in step 5 of the frame, in creation order. The elapsed time is the tween's clock
//   now minus its clock at creation, so a tween made earlier in a frame has not moved by step 5 of
//   that frame. At the end the property is set to exactly the end value, then the callback runs,
//   once. Callbacks may start, kill or destroy anything.
// - A tween whose target (object or component) has been destroyed is dropped silently: no value is
//   written and its callback is never called. Deactivation does not stop a tween.
// - A new tween on a property does not kill one already running on it: both write each frame and
//   the newer one, advanced later, wins until one of them ends. That keeps a chain of "tween, then
//   settle when done" intact when something else sets the value meanwhile (the button attention
//   animation relies on it). Kill or KillAllOn first to replace a tween.
// - Advancing allocates nothing; only creating a tween may (its callback).
// Not here: sequences of tweens (use timed sequences or completion callbacks), loops, colour tweens.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace crumble {

class Camera;
class Image;
class RectTransform;
class Transform;
class World;

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutBack };
enum class TweenClock : std::uint8_t { Game, Real };
enum class Axis : std::uint8_t { X = 0, Y = 1, Z = 2 };

// Identifies one tween, for Kill. Zero is "none".
enum class TweenId : std::uint64_t { None = 0 };

struct TweenOptions {
  Ease ease = Ease::OutQuad;
  TweenClock clock = TweenClock::Game;
  std::function<void()> onComplete;  // after the end value is set; never for a dropped or killed tween
};

// The eased fraction for `t` in [0, 1]: 0 at 0 and 1 at 1 (OutBack overshoots 1 on the way).
[[nodiscard]] float Evaluate(Ease ease, float t) noexcept;

class Tweens {
 public:
  // Creates the world's tweening service and hooks it into step 5 of the frame; once per world.
  static Tweens& Install(World& world);
  // The installed service; asserts that Install ran.
  [[nodiscard]] static Tweens& Of(const World& world);

  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // ---- starting a tween: each returns its id (already finished for a duration of 0)
  TweenId FieldOfView(Camera& camera, float degrees, float seconds, TweenOptions options = {});
  TweenId Move(Transform& transform, Vec3 position, float seconds, TweenOptions options = {});
  TweenId LocalMove(Transform& transform, Axis axis, float value, float seconds, TweenOptions options = {});
  TweenId Scale(Transform& transform, float scale, float seconds, TweenOptions options = {});
  TweenId Fade(Image& image, float alpha, float seconds, TweenOptions options = {});
  TweenId AnchorPos(RectTransform& rect, Vec2 position, float seconds, TweenOptions options = {});
  // Along x or y only; the other coordinate is left to whatever sets it.
  TweenId AnchorPos(RectTransform& rect, Axis axis, float value, float seconds, TweenOptions options = {});

  // ---- stopping: the value stays where it is and the callback is not called
  // Returns whether the tween was running.
  bool Kill(TweenId id) noexcept;
  // Every running tween on this target; returns how many. Transform tweens (Move, LocalMove, Scale)
  // belong to the object, so KillAllOn(object) and KillAllOn(transform) both stop them; component
  // tweens (FieldOfView, Fade, AnchorPos) belong to their component.
  std::size_t KillAllOn(const Tracked& target) noexcept;
  std::size_t KillAllOn(const Transform& transform) noexcept;

  [[nodiscard]] bool IsRunning(TweenId id) const noexcept;
  [[nodiscard]] std::size_t runningCount() const noexcept;

  // Step 5 of the frame (the World calls it through the stage hook).
  void Advance();

 private:
  enum class Property : std::uint8_t {
    FieldOfView,
    Position,
    LocalAxis,
    Scale,
    Alpha,
    Anchored,
    AnchoredAxis
  };
  struct Record {
    TweenId id;
    Handle<Tracked> target;
    Property property;
    std::uint8_t axis;
    Ease ease;
    TweenClock clock;
    bool dead;
    double start;
    double duration;
    Vec3 from;
    Vec3 to;
    std::function<void()> onComplete;
  };

  explicit Tweens(World& world) : world_(world) {}
  TweenId Start(Tracked& target, Property property, Axis axis, Vec3 from, Vec3 to, float seconds,
                TweenOptions options);
  [[nodiscard]] double Now(TweenClock clock) const noexcept;
  static void Apply(Tracked& target, Property property, std::uint8_t axis, Vec3 value) noexcept;

  World& world_;
  std::vector<Record> records_;
  std::uint64_t nextId_ = 1;
};

}  // namespace crumble
