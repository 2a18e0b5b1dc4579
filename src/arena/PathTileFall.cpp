/*
 * Polls the animator until the tile is touched, then runs on the clock alone.
 */
#include "arena/PathTileFall.h"

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace crumble {

void PathTileFall::Update() {
  const double now = time().timeAsDouble();
  // Negative means untouched; once stamped, the flag is not read again, so clearing it cannot stop
  // the fall.
  if (touchedAt_ < 0.0) {
    const Tile* t = tile.get();
    const Animator* a = t ? t->anim.get() : nullptr;
    if (!a || !a->GetBool("isOnTile")) return;
    touchedAt_ = now;
    if (Hex* top = surface.get()) top->isDissapearing = true;
  }
  if (now - touchedAt_ >= fallDelay) gameObject().SetActive(false);
}

}  // namespace crumble
