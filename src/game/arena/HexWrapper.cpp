/*
 * Works in two passes: it gathers handles to the matching pieces, then places one copy for each
 * handle that still resolves.
 */
#include "game/arena/HexWrapper.h"

#include <vector>

namespace crumble {

void HexWrapper::Wrap() {
  // Snapshot first: the copies made below are objects too.
  std::vector<Handle<GameObject>> pieces;
  for (const auto& o : world().objects()) {
    if (!o->activeInHierarchy() || o->destroyPending()) continue;
    if (o->name().find("Hex_Purple") == std::string::npos) continue;
    const Transform* parent = o->transform().parent();
    if (!parent || parent->gameObject().name().find("Purple_Hex") == std::string::npos) continue;
    pieces.push_back(o->handle());
  }
  for (const auto& h : pieces) {
    GameObject* piece = h.get();
    if (!piece) continue;
    GameObject& copy = world().Instantiate(hexPrefab);
    copy.transform().SetParent(&transform(), true);
    // Set after the parenting and in world space, so the copy lands on its piece wherever this
    // object stands.
    copy.transform().SetPosition(piece->transform().position());
  }
}

}  // namespace crumble
