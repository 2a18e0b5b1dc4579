// AudioSource: a component that plays clips.
//
// A source has one main voice (Play: its clip from the start, looping when `loop` is set) and any
// number of one-shots (PlayOneShot: fire and forget, each to its own end, mixed over whatever
// plays, never cut by a later one-shot, by Play or by Stop). Disabling the source or deactivating
// or destroying its object silences all of it. `volume` (0 to 1) is read as the sound is mixed, so
// changing it also changes what is already playing, one-shots included.
// The World needs an AudioMixer service (AudioMixer::Install) before anything plays.
// Not here: 3D positioning, pitch, mixing (AudioMixer.h).
#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace crumble {

class AudioClip;
class AudioMixer;

class AudioSource final : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // Play at every enable

  // (Re)starts `clip` from its beginning on the main voice; one-shots carry on. Nothing plays when
  // there is no clip, nor while the source is disabled or its object inactive (a log line says so).
  void Play();
  // Stops the main voice; one-shots play on to their end.
  void Stop();
  // Mixes `oneShot` at volume × volumeScale over whatever plays.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
  // The main voice is playing.
  [[nodiscard]] bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  [[nodiscard]] AudioMixer& Mixer() const;
  [[nodiscard]] bool CanPlay(const char* what) const;
};

}  // namespace crumble
