// HexaManager: the crumble's shared look and sound, one per game scene: the material a crumbling
// tile turns to and the crumble sound, played only for tiles the player set off.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Rendering.h"

namespace crumble {

class AudioClip;

class HexaManager : public Component {
 public:
  static inline WorldInstance<HexaManager> Instance;

  MaterialRef whiteMaterial;
  std::shared_ptr<AudioClip> hexDissapearSfx;

  void Awake() override { Instance = HandleOf(this); }
  void PlayDissapearSfx();
};

}  // namespace crumble
