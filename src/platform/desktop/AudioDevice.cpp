/*
 * Feeds the world's mixer to a sound device by queueing, with no callback thread. Open makes one
 * attempt at a device, and Pump then either tops up its queue or, when there is none, skips the
 * mixer forward by the elapsed time. Both paths depend on waiting_ being cleared first, and a
 * device_ of 0 means silence.
 */
#include "platform/desktop/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble::desktop {

AudioDevice::AudioDevice(AudioStart start, double latencySeconds)
    : latency_(latencySeconds), waiting_(start == AudioStart::OnOpen) {
  if (start == AudioStart::Now) {
    // Open returns at once unless this is set, and the initialiser sets it only for OnOpen.
    waiting_ = true;
    Open();
  }
}

void AudioDevice::Open() {
  if (!waiting_) return;
  // Cleared before the attempt, so a failure is not retried and Pump goes on to the silent path.
  waiting_ = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Warn(std::string("desktop: no audio (") + SDL_GetError() + "); playing silent");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread: the mixer is main-thread only
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Warn(std::string("desktop: no audio device (") + SDL_GetError() + "); playing silent");
    // Balances the start above, since the destructor quits audio only when a device is open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);  // the application may have been left meanwhile
}

AudioDevice::~AudioDevice() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioDevice::Pump(World& world, double realDeltaSeconds) {
  AudioMixer* mixer = AudioMixer::Find(world);
  if (!mixer || mixer->drive() != AudioDrive::Device) return;  // a headless-driven mixer runs itself
  if (world.applicationPaused() != paused_) {
    paused_ = world.applicationPaused();
    // What is queued waits in the device and plays first on the way back.
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  }
  if (paused_ || waiting_) return;
  if (device_ == 0) {
    // Carries the fraction of a frame over: steps of 800.4 frames skip 800, 800, then 801.
    silentCarry_ += std::max(realDeltaSeconds, 0.0) * kAudioSampleRate;
    const auto frames = static_cast<std::size_t>(silentCarry_);
    silentCarry_ -= static_cast<double>(frames);
    if (frames) mixer->Skip(frames);
    return;
  }
  const std::size_t bytesPerFrame = 2 * sizeof(float);
  const std::size_t queued = SDL_GetQueuedAudioSize(device_) / bytesPerFrame;
  const auto target = static_cast<std::size_t>(latency_ * kAudioSampleRate);
  // Also keeps the unsigned subtraction below from wrapping. With a target of 2880 and 2000
  // queued, 880 frames are mixed.
  if (queued >= target) return;
  const std::size_t frames = target - queued;
  buffer_.resize(frames * 2);
  mixer->Mix(buffer_.data(), frames);
  SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(frames * bytesPerFrame));
}

}  // namespace crumble::desktop
