/*
 * Turns a touch into a timed sequence. The flag set on the first touch lets a single Dissapear
 * start, and its waits then spread the crumble over 1.25 s before the object is destroyed.
 */
#include "game/arena/Hex.h"

#include "game/arena/HexaManager.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/World.h"
#include "platform/tween/Tweens.h"

namespace crumble {

void Hex::OnTriggerEnter(Component& other) {
  const GameObject& o = other.gameObject();
  if (!o.CompareTag("Player") && !o.CompareTag("Bot")) return;
  if (isDissapearing) return;
  isDissapearing = true;
  StartSequence(Dissapear(o.CompareTag("Player")));
}

Sequence Hex::Dissapear(bool fromPlayer) {
  if (transform().childCount() == 0) co_return;
  Transform& tile = transform().GetChild(0);
  if (fromPlayer && HexaManager::Instance) HexaManager::Instance->PlayDissapearSfx();
  Tweens::Of(world()).LocalMove(tile, Axis::Z, kDipDepth, kDipSeconds);
  co_await Wait(0.25);
  // The dip takes 0.2 s of the 0.25 s wait, so it has ended before this move back begins.
  Tweens::Of(world()).LocalMove(tile, Axis::Z, 0.0f, kDipSeconds);
  co_await Wait(0.25);
  if (auto* renderer = tile.gameObject().GetComponent<Renderer>())
    if (HexaManager::Instance) renderer->SetMaterial(HexaManager::Instance->whiteMaterial);
  co_await Wait(0.75);
  world().Destroy(gameObject());
}

}  // namespace crumble
