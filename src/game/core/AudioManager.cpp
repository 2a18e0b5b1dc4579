/*
 * Plays one-shot effects through one shared source, subject to the game's sound setting.
 */
#include "game/core/AudioManager.h"

#include "game/core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"

namespace crumble {

void AudioManager::Awake() {
  ClaimPersistentInstance(*this, Instance);
}

void AudioManager::PlaySfx(const std::shared_ptr<AudioClip>& clip, float volume) {
  // Without a GameManager, sounds count as on.
  if (GameManager::Instance && !GameManager::Instance->SoundsOn()) return;
  AudioSource* source = sfxSource.get();
  if (!source) return;
  // Set even when clip is null, and not restored afterwards.
  source->volume = volume;
  if (clip) source->PlayOneShot(clip);
}

}  // namespace crumble
