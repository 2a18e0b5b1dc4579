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

// When the device opens: never (benchmarks, screenshots: silent without a log line), at once, or
// when Open is called.
enum class AudioStart : std::uint8_t { Silent, Now, OnOpen };

class AudioDevice {
 public:
  explicit AudioDevice(AudioStart start, double latencySeconds = 0.06);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the device of an AudioStart::OnOpen (once; otherwise nothing). The window opens it after its
  // first frame is on screen: the sound system can take a tenth of a second to answer, and nothing
  // is heard before then. Until it is called Pump holds the voices, so no sound is lost.
  void Open();

  [[nodiscard]] bool open() const noexcept { return device_ != 0; }
  [[nodiscard]] bool paused() const noexcept { return paused_; }
  // Once a frame: tops up the device's queue from the world's mixer, `realDeltaSeconds` after the
  // last call (used to advance the voices when silent); pauses or resumes the device with the
  // application.
  void Pump(World& world, double realDeltaSeconds);

 private:
  std::uint32_t device_ = 0;
  double latency_;
  bool waiting_ = false;  // to be opened by Open
  double silentCarry_ = 0;
  bool paused_ = false;
  std::vector<float> buffer_;
};

}  // namespace crumble::desktop
