/*
 * Turns calls on a source into requests to the world's mixer, which holds the voices; no playback
 * state is kept here. Starting a sound needs a clip, then an enabled source, then an installed
 * mixer, checked in that order, while stopping and asking also work in a world without a mixer.
 */
#include "platform/audio/AudioSource.h"

#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Assert.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace crumble {

AudioMixer& AudioSource::Mixer() const {
  AudioMixer* mixer = AudioMixer::Find(world());
  CRUMBLE_ASSERT(mixer, "no audio mixer: call AudioMixer::Install(world) when setting the world up");
  return *mixer;
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log(std::string("audio: ") + what + " on the disabled audio source of \"" + gameObject().name() +
      "\" is ignored");
  return false;
}

void AudioSource::Play() {
  // The clip is tested first, so a source without one adds no log line even when it is disabled.
  if (!clip || !CanPlay("Play")) return;
  Mixer().StartMain(*this, clip);
}

void AudioSource::Stop() {
  // Looked up directly rather than through Mixer(), whose assertion would fire: without a mixer
  // there is nothing to stop.
  if (AudioMixer* mixer = AudioMixer::Find(world())) mixer->StopMain(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("PlayOneShot")) return;
  Mixer().StartOneShot(*this, std::move(oneShot), volumeScale);
}

bool AudioSource::isPlaying() const {
  AudioMixer* mixer = AudioMixer::Find(world());
  return mixer && mixer->IsPlayingMain(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  if (AudioMixer* mixer = AudioMixer::Find(world())) mixer->StopAll(*this);
}

}  // namespace crumble
