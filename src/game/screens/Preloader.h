// Preloader: the first scene's only behaviour. When it first becomes active it schedules the load of
// scene `sceneToLoad` after `delay` seconds of game time (0: on the next frame).
#pragma once

#include <cstdint>
#include <span>

#include "platform/engine/Component.h"

namespace crumble {

class Preloader : public Component {
 public:
  std::int32_t sceneToLoad = 0;  // the game scene is 1
  float delay = 0;

  // Run only as the delayed call "LoadScene".
  void LoadScene();

  void Start() override { Invoke("LoadScene", delay); }
  [[nodiscard]] std::span<const NamedMethod> CallableMethods() const override;
};

}  // namespace crumble
