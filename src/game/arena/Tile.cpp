#include "game/arena/Tile.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace crumble {

void Tile::OnTriggerEnter(Component& other) {
  const GameObject& character = other.gameObject();
  if (!character.CompareTag("Player") && !character.CompareTag("Bot")) return;
  Log("Player on tile!");  // bots too: the line marks any character's touch
  if (isTileOnPath) {
    if (anim) anim->SetBool("isOnTile", true);
  } else {
    gameObject().SetActive(false);
  }
}

}  // namespace crumble
