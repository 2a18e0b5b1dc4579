/*
 * Keeps a list of playing voices, each a clip with its position in frames, and moves them on in
 * one of two ways. Under AudioDrive::WorldClock, Sync turns elapsed real time into frames for
 * Advance and renders nothing; under AudioDrive::Device, Mix renders and advances together, and
 * Skip advances without rendering. Both ways mark finished voices `done` and then drop them.
 * Starts and queries call Sync first, so they work from the current time.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Assert.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace crumble {

AudioMixer& AudioMixer::Install(World& world, AudioDrive drive) {
  CRUMBLE_ASSERT(!Find(world), "AudioMixer::Install runs once per world: use AudioMixer::Find to reach it");
  AudioMixer& mixer = world.AddService(std::unique_ptr<AudioMixer>(new AudioMixer(world, drive)));
  mixer.syncedFrame_ = mixer.ClockFrame();
  return mixer;
}

AudioMixer* AudioMixer::Find(const World& world) noexcept {
  return world.Service<AudioMixer>();
}

// ============================================================================ voices

void AudioMixer::StartMain(AudioSource& source, std::shared_ptr<const AudioClip> clip) {
  // Older voices catch up before the new one joins. If the last sync was at frame 0 and a clip
  // starts at 1 s, leaving this out would put it 44100 frames in at the next Sync.
  Sync();
  StopMain(source);
  // Logged before the clip is moved into the voice, which leaves `clip` null.
  Record(source, *clip, source.volume, false);
  voices_.push_back({HandleOf(source), &source, std::move(clip), 0, 1.0f, false, false});
}

// One-shots overlap freely: no earlier voice is stopped, and StopMain leaves them playing.
void AudioMixer::StartOneShot(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale) {
  Sync();
  Record(source, *clip, source.volume * volumeScale, true);
  voices_.push_back({HandleOf(source), &source, std::move(clip), 0, volumeScale, true, false});
}

void AudioMixer::StopMain(const AudioSource& source) noexcept {
  std::erase_if(voices_, [&source](const Voice& v) { return v.owner == &source && !v.oneShot; });
}

void AudioMixer::StopAll(const AudioSource& source) noexcept {
  std::erase_if(voices_, [&source](const Voice& v) { return v.owner == &source; });
}

bool AudioMixer::IsPlayingMain(const AudioSource& source) {
  Sync();
  return std::any_of(voices_.begin(), voices_.end(),
                     [&source](const Voice& v) { return v.owner == &source && !v.oneShot && !v.done; });
}

std::size_t AudioMixer::voiceCount() {
  Sync();
  return voices_.size();
}

void AudioMixer::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot) {
  if (!recording) return;
  const Time& t = world_.time();
  log_.push_back(
      {t.timeAsDouble(), t.realtimeAsDouble(), source.gameObject().name(), clip.name(), volume, oneShot});
}

// ============================================================================ advancing

std::int64_t AudioMixer::ClockFrame() const noexcept {
  // Rounded, not floored: thirty frames of 1/60 s add up to a hair under half a second.
  return std::llround(world_.time().realtimeAsDouble() * kAudioSampleRate);
}

void AudioMixer::Sync() noexcept {
  if (drive_ != AudioDrive::WorldClock) return;
  const std::int64_t now = ClockFrame();
  // Also keeps the difference positive for the unsigned cast below.
  if (now <= syncedFrame_) return;
  Advance(static_cast<std::size_t>(now - syncedFrame_));
  syncedFrame_ = now;
}

void AudioMixer::Skip(std::size_t frames) noexcept {
  CRUMBLE_ASSERT(drive_ == AudioDrive::Device, "Skip is for a mixer installed with AudioDrive::Device");
  Advance(frames);
}

void AudioMixer::Advance(std::size_t frames) noexcept {
  for (Voice& v : voices_) {
    const AudioSource* source = v.source.get();
    const std::size_t length = v.clip->frames();
    // A voice ends when its source is gone. An empty clip has to end here too, as the wrap below
    // would divide by zero.
    if (!source || length == 0) {
      v.done = true;
      continue;
    }
    v.position += frames;
    if (v.position < length) continue;
    // A loop keeps its overshoot: with length 100, position 90 plus 30 frames gives 120, which
    // wraps to 20.
    if (!v.oneShot && source->loop)
      v.position %= length;
    else
      v.done = true;
  }
  Prune();
}

void AudioMixer::Prune() noexcept {
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void AudioMixer::Mix(float* out, std::size_t frames) noexcept {
  CRUMBLE_ASSERT(drive_ == AudioDrive::Device, "Mix is for a mixer installed with AudioDrive::Device");
  // `out` takes two floats per frame, left then right. Voices add to it, so it has to start at
  // zero.
  std::fill(out, out + 2 * frames, 0.0f);
  for (Voice& v : voices_) {
    const AudioSource* source = v.source.get();
    const std::size_t length = v.clip->frames();
    // A looping empty clip would never leave the loop below, as each run would be 0 frames.
    if (!source || length == 0) {
      v.done = true;
      continue;
    }
    // A muted voice is mixed at gain 0 rather than skipped, so its position keeps moving while it
    // is silent.
    const float gain = muted || source->mute ? 0.0f : listenerVolume * source->volume * v.volumeScale;
    const float scale = gain * AudioClip::kScale;  // straight from the stored 16-bit samples
    const std::int16_t* samples = v.clip->samples().data();
    const bool stereo = v.clip->channels() == 2;
    const bool loops = !v.oneShot && source->loop;
    for (std::size_t f = 0; f < frames;) {
      if (v.position >= length) {
        if (!loops) {
          v.done = true;
          break;
        }
        v.position = 0;
      }
      // Runs of frames up to the clip's end keep the inner loop free of the wrap test.
      const std::size_t run = std::min(frames - f, length - v.position);
      float* o = out + 2 * f;
      if (stereo) {
        const std::int16_t* s = samples + 2 * v.position;
        for (std::size_t i = 0; i < 2 * run; ++i) o[i] += static_cast<float>(s[i]) * scale;
      } else {
        const std::int16_t* s = samples + v.position;
        for (std::size_t i = 0; i < run; ++i) {
          const float x = static_cast<float>(s[i]) * scale;
          o[2 * i] += x;
          o[2 * i + 1] += x;
        }
      }
      v.position += run;
      f += run;
    }
    // A clip ending exactly at the block's end is dropped now; a looping one keeps position ==
    // length and wraps at the next Mix.
    if (v.position >= length && !loops) v.done = true;
  }
  limiter_.Process(out, frames);
  Prune();
}

}  // namespace crumble
