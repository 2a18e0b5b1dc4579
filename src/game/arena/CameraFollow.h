// CameraFollow: keeps the main camera at a fixed offset (world units) from the player's character,
// without turning it. The character names itself as the target when it first becomes active; a
// search by the tag "Player" 1 s after the camera's creation picks up one spawned at scene start.
// When the target is destroyed the camera stays where it was. It disables itself on ON_WIN, leaving
// the camera to the win's own push-in (GameManager).
// Follow glides to a new target over a few seconds of game time instead of jumping (watching the
// survivors after a loss); SetTarget jumps.
#pragma once

#include <span>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace crumble {

class CameraFollow : public Component {
 public:
  // ---- settings: camera minus target
  float xOffset = -0.56f;
  float yOffset = 4.38f;
  float zOffset = -11.89f;

  Handle<GameObject> target;

  void SetTarget(Transform& t) {
    target = t.gameObject().handle();
    blendLeft_ = 0.0f;
  }
  // Follows `t`, moving from where the camera is now to its place behind `t` over `blendSeconds`.
  void Follow(GameObject& t, float blendSeconds);
  // Run as the delayed call "FindTarget": the object tagged "Player", if any; else the target stays.
  void FindTarget();
  // Heard on ON_WIN.
  void OnWin();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;

 private:
  float blendLeft_ = 0.0f, blendSeconds_ = 0.0f;
};

}  // namespace crumble
