#include "app/HeadlessRunner.h"

#include "platform/engine/World.h"

namespace crumble::app {

int HeadlessRunner::Run(const RunLimits& limits) {
  world_.LoadSceneNow(0);
  std::int64_t frame = 0;
  while (!world_.quitRequested()) {
    if (limits.frames && frame >= *limits.frames) break;
    if (limits.interrupted && *limits.interrupted) break;
    world_.Frame(limits.frameSeconds);
    ++frame;
  }
  world_.Shutdown();
  return 0;
}

}  // namespace crumble::app
