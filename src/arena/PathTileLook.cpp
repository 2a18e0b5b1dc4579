/*
 * Chooses a look each frame from the tile's path flag and animator, with lit winning over path,
 * and writes material and layer only when the look changes.
 */
#include "arena/PathTileLook.h"

#include "platform/engine/GameObject.h"

namespace crumble {

void PathTileLook::LateUpdate() {
  const Tile* t = tile.get();
  Renderer* r = tileRenderer.get();
  if (!t || !r) return;
  Shown want = t->isTileOnPath ? Shown::Path : Shown::Plain;
  if (const Animator* a = t->anim.get(); a && a->GetBool("isOnTile")) want = Shown::Lit;
  if (want == shown_) return;
  shown_ = want;
  const MaterialRef& m = want == Shown::Lit    ? litMaterial
                         : want == Shown::Path ? pathMaterial
                                               : plainMaterial;
  if (m) r->SetMaterial(m);
  // A lit tile counts as floor even off the path.
  if (GameObject* top = surface.get()) top->SetLayer(want == Shown::Plain ? offPathLayer : floorLayer);
}

}  // namespace crumble
