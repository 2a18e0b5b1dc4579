/*
 * Works out the wanted state afresh each frame, with later tests overriding earlier ones:
 * crumbling beats lit, lit beats path, path beats plain. The material and layer are set when the
 * result changes.
 */
#include "game/arena/PathTileLook.h"

#include "game/arena/Hex.h"
#include "platform/engine/GameObject.h"

namespace crumble {

void PathTileLook::LateUpdate() {
  const Tile* t = tile.get();
  Renderer* r = tileRenderer.get();
  if (!t || !r) return;
  Shown want = t->isTileOnPath ? Shown::Path : Shown::Plain;
  if (const Animator* a = t->anim.get(); a && a->GetBool("isOnTile")) want = Shown::Lit;
  GameObject* top = surface.get();
  if (const Hex* hex = top ? top->GetComponent<Hex>() : nullptr;
      hex && hex->isDissapearing && crumblingMaterial)
    want = Shown::Crumbling;
  // No tile wants Unset, so the first complete pass gets through.
  if (want == shown_) return;
  shown_ = want;
  const MaterialRef& m = want == Shown::Crumbling ? crumblingMaterial
                         : want == Shown::Lit     ? litMaterial
                         : want == Shown::Path    ? pathMaterial
                                                  : plainMaterial;
  if (m) r->SetMaterial(m);
  // A lit tile counts as floor even off the path.
  if (top) top->SetLayer(want == Shown::Plain ? offPathLayer : floorLayer);
}

}  // namespace crumble
