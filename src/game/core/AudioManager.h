// AudioManager: the one player of the game's sound effects, honouring the player's sound switch
// (GameManager::SoundsOn, read at every call). A singleton kept across scene loads.
//
// Every effect is a one-shot on sfxSource: it plays to its end and mixes with those already playing.
// Turning sound off stops new effects at once; one already playing is not cut.
#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace crumble {

class AudioClip;
class AudioSource;

class AudioManager : public Component {
 public:
  static inline WorldInstance<AudioManager> Instance;

  Handle<AudioSource> sfxSource;  // setting: the channel every effect plays on

  void Awake() override;
  // With sound off nothing changes, not even the source's volume. A null clip plays nothing.
  void PlaySfx(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f);
};

}  // namespace crumble
