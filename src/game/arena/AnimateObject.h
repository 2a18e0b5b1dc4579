// AnimateObject: spins one object and bobs another. With `rotate` it turns Obj about Obj's own z axis
// at rotateSpeed degrees per second; with `move` it sets its own object's world position to Obj's
// start position raised by range − cos(timer)·range, so it swings between that height and 2·range
// above it, moveSpeed times per second, starting at the bottom. Obj may be its own object.
// Units: degrees, world units, game seconds; timer is a phase in radians kept in [0, 2π].
// A missing Obj stops the component before it changes anything.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace crumble {

class AnimateObject : public Component {
 public:
  static constexpr float kTwoPi = 6.2831855f;

  // ---- settings
  Handle<GameObject> Obj;
  bool rotate = false;
  float rotateSpeed = 0.0f;  // degrees per second
  bool move = false;
  float moveSpeed = 0.0f;  // cycles per second
  float range = 0.0f;      // half the bobbing travel, world units

  // ---- state
  float timer = 0.0f;
  Vec3 positionOrigin{0.0f};  // Obj's world position when first active

  void Start() override;
  void Update() override;
};

}  // namespace crumble
