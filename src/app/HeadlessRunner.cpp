/*
 * Steps the world frame by frame until a quit or a limit stops the loop, then shuts it down on the
 * same path whatever the cause.
 */
#include "app/HeadlessRunner.h"

#include "app/Script.h"
#include "platform/engine/World.h"

namespace crumble::app {

int HeadlessRunner::Run(const RunLimits& limits) {
  world_.LoadSceneNow(0);
  std::int64_t frame = 0;
  int exitCode = 0;
  while (!world_.quitRequested()) {
    if (limits.frames && frame >= *limits.frames) break;
    if (limits.interrupted && *limits.interrupted) break;
    if (limits.keepGoing && !limits.keepGoing()) break;
    // A script that simply ends leaves the exit code at 0; a failed one makes it 1.
    if (limits.script && !limits.script->Advance()) {
      if (limits.script->failed()) exitCode = 1;
      break;
    }
    double frameSeconds = limits.frameSeconds;
    if (limits.beforeFrame && !limits.beforeFrame(frameSeconds)) break;
    world_.Frame(frameSeconds);
    ++frame;
  }
  if (limits.afterLastFrame) limits.afterLastFrame();
  world_.Shutdown();
  return exitCode;
}

}  // namespace crumble::app
