// The clocks a frame sees. All values are seconds.
//
// Game time is scaled by timeScale; real time is not. Both stand still while the application is
// paused (World::SetApplicationPaused): real time counts the seconds the game ran, not the wall
// clock's. Headless runs feed a fixed simulated frame length (1/60 s by default), so "real" time
// there is simulated too and a run repeats exactly.
// Inside FixedUpdate and the physics step, deltaTime() is the fixed step.
#pragma once

#include <cstdint>

namespace crumble {

class World;

class Time {
 public:
  [[nodiscard]] float time() const noexcept { return static_cast<float>(time_); }
  [[nodiscard]] double timeAsDouble() const noexcept { return time_; }
  [[nodiscard]] float deltaTime() const noexcept {
    return static_cast<float>(inFixedStep_ ? fixedDeltaTime_ : deltaTime_);
  }
  [[nodiscard]] float fixedDeltaTime() const noexcept { return static_cast<float>(fixedDeltaTime_); }
  [[nodiscard]] float unscaledDeltaTime() const noexcept { return static_cast<float>(unscaledDeltaTime_); }
  [[nodiscard]] float realtimeSinceStartup() const noexcept { return static_cast<float>(realtime_); }
  [[nodiscard]] double realtimeAsDouble() const noexcept { return realtime_; }
  [[nodiscard]] float timeSinceLevelLoad() const noexcept {
    return static_cast<float>(time_ - levelLoadTime_);
  }
  [[nodiscard]] float timeScale() const noexcept { return static_cast<float>(timeScale_); }
  [[nodiscard]] std::int64_t frameCount() const noexcept { return frameCount_; }
  [[nodiscard]] bool inFixedStep() const noexcept { return inFixedStep_; }

 private:
  friend class World;
  double time_ = 0;
  double deltaTime_ = 0;
  double fixedDeltaTime_ = 0.02;
  double unscaledDeltaTime_ = 0;
  double realtime_ = 0;
  double levelLoadTime_ = 0;
  double timeScale_ = 1;
  double fixedAccumulator_ = 0;
  double maximumDeltaTime_ = 1.0 / 3.0;  // a stalled frame never runs more than this much game time
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace crumble
