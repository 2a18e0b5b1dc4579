/*
 * Plays the shared crumble clip through AudioManager; without one it does nothing.
 */
#include "game/arena/HexaManager.h"

#include "game/core/AudioManager.h"

namespace crumble {

void HexaManager::PlayDissapearSfx() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(hexDissapearSfx, 1.0f);
}

}  // namespace crumble
