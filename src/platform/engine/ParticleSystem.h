// ParticleSystem: a particle effect's play state. The renderer draws the effect of its `kind`
// (a name such as "dust", "land", "trail", "splash", "spawn", "confetti") while it plays; headless
// runs keep the same state so tests can see what played.
//
// Units: seconds of game time. A non-looping effect plays for `duration` after each Play. With
// `playOnEnable` it starts each time it becomes enabled (an effect template placed in the world, a
// confetti object switched on); with `destroyWhenDone` its object is destroyed when a non-looping
// play ends. Nothing here simulates particles.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/Component.h"

namespace crumble {

class ParticleSystem final : public Component {
 public:
  std::string kind;
  float duration = 1.0f;
  bool loop = false;
  bool playOnEnable = false;
  bool destroyWhenDone = false;

  void Play();
  void Stop();
  [[nodiscard]] bool isPlaying() const noexcept;
  [[nodiscard]] std::int64_t playCount() const noexcept { return playCount_; }
  // Game time of the last Play.
  [[nodiscard]] double startTime() const noexcept { return startTime_; }

  void OnEnable() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  void DestroyObject();
  bool playing_ = false;
  double startTime_ = 0;
  std::int64_t playCount_ = 0;
};

}  // namespace crumble
