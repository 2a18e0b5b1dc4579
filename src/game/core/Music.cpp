/*
 * Plays the AudioSource on its own object at GAME_STARTED, while enabled; the sound switch is read
 * once per event, so turning sound on later starts nothing here before the next one.
 */
#include "game/core/Music.h"

#include "game/core/EventManager.h"
#include "game/core/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

namespace crumble {

void Music::OnEnable() {
  EventManager::Subscribe(EventKind::GAME_STARTED, *this, &Music::OnGameStarted);
}
void Music::OnDisable() {
  EventManager::Unsubscribe(EventKind::GAME_STARTED, *this, &Music::OnGameStarted);
}

void Music::OnGameStarted() {
  if (!GameManager::Instance || !GameManager::Instance->SoundsOn()) return;
  if (auto* source = gameObject().GetComponent<AudioSource>()) source->Play();
}

}  // namespace crumble
