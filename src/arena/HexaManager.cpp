/*
 * Plays hexDissapearSfx through the shared AudioManager, and does nothing without one.
 */
#include "arena/HexaManager.h"

#include "core/AudioManager.h"

namespace crumble {

void HexaManager::PlayDissapearSfx() {
  if (AudioManager::Instance) AudioManager::Instance->PlaySfx(hexDissapearSfx, 1.0f);
}

}  // namespace crumble
