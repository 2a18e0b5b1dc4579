// AudioDevice: the desktop's sound output. Opens SDL2's default audio device (stereo float at the
// mixer's rate) and keeps it fed from the World's AudioMixer (AudioMixer.h) on the main thread:
// each Pump queues enough mixed frames to stay about `latencySeconds` ahead of the speaker, so
// one-shots overlap without cutting and the music runs on.
//
// With no device (no sound card, SDL audio refusing to start, a mixer installed for headless use)
// the game plays silent: one log line says so, and the mixer's voices still advance with the clock
// so sounds end when they would have. While the application is paused (World::applicationPaused)
// the device is paused too and the voices hold, so the sound resumes where it stopped.
// Units: seconds of real time.
// Not here: mixing, volumes (AudioMixer), the SDL video side.
#pragma once

#include <cstdint>
#include <vector>

namespace crumble {
class World;
}

namespace crumble::desktop {

class AudioDevice {
 public:
  // Opens the device; `enable` false (benchmarks, screenshots) stays silent without a log line.
  explicit AudioDevice(bool enable, double latencySeconds = 0.06);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  [[nodiscard]] bool open() const noexcept { return device_ != 0; }
  [[nodiscard]] bool paused() const noexcept { return paused_; }
  // Once a frame: tops up the device's queue from the world's mixer, `realDeltaSeconds` after the
  // last call (used to advance the voices when silent); pauses or resumes the device with the
  // application.
  void Pump(World& world, double realDeltaSeconds);

 private:
  std::uint32_t device_ = 0;
  double latency_;
  double silentCarry_ = 0;
  bool paused_ = false;
  std::vector<float> buffer_;
};

}  // namespace crumble::desktop
