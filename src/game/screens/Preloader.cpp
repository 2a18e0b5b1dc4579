/*
 * Registers LoadScene under the name that Start's delayed Invoke uses, and loads `sceneToLoad`
 * when that call comes.
 */
#include "game/screens/Preloader.h"

#include "platform/engine/World.h"

namespace crumble {

std::span<const NamedMethod> Preloader::CallableMethods() const {
  static constexpr NamedMethod kMethods[] = {Callable<&Preloader::LoadScene>("LoadScene")};
  return kMethods;
}

void Preloader::LoadScene() {
  world().LoadScene(sceneToLoad);
}

}  // namespace crumble
