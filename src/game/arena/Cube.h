// Cube: a probe that finds, every frame, which of eight fixed ground directions points closest to a
// target object: for each direction it reaches searchTileRange world units out from its own position
// and measures how far that end lies from the target. On equal distances the later direction wins.
// closestDirection is the direction as stored (the diagonals are not of length 1). Nothing reads it;
// the debug rays it would draw belong to the editor and are not drawn here.
#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace crumble {

class Cube : public Component {
 public:
  // ---- settings
  float searchTileRange = 0.0f;      // world units, length of each probe
  Handle<GameObject> closestObject;  // the target

  // ---- result
  Vec3 closestDirection{0.0f};
  const std::array<Vec3, 8> directions{Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0),  Vec3(-1, 0, 0),
                                       Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(1, 0, -1), Vec3(-1, 0, -1)};

  // Writes "Test" to the debug log once per direction; a missing target stops it before any change.
  void FindDirection(const Transform& origin);

  void Update() override { FindDirection(transform()); }
};

}  // namespace crumble
