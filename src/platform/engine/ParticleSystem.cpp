/*
 * Tracks an effect's play as a flag and a start time read against the game clock.
 */
#include "platform/engine/ParticleSystem.h"

#include "platform/engine/World.h"

namespace crumble {

void ParticleSystem::Play() {
  playing_ = true;
  startTime_ = time().timeAsDouble();
  ++playCount_;
  if (destroyWhenDone && !loop) {
    // A replay restarts the countdown, so an earlier Play's pending call cannot cut it short.
    CancelInvoke("DestroyObject");
    Invoke("DestroyObject", duration);
  }
}

void ParticleSystem::Stop() {
  playing_ = false;
}

bool ParticleSystem::isPlaying() const noexcept {
  if (!playing_) return false;
  // Running out leaves playing_ set; started at 5 with duration 1, this turns false at 6.
  return loop || time().timeAsDouble() - startTime_ < static_cast<double>(duration);
}

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleSystem::DestroyObject() {
  world().Destroy(gameObject());
}

std::span<const NamedMethod> ParticleSystem::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&ParticleSystem::DestroyObject>("DestroyObject")};
  return kMethods;
}

}  // namespace crumble
