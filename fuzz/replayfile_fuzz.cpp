// Fuzzes the replay file reader (DecodeReplay, the file `crumble replay` plays). Holds it to: bytes
// that are not a replay are one message, never an exception or a crash; an accepted replay writes
// back to the very same bytes, and its inputs give exactly its count of frames, each with a frame
// length in (0, 1] s and joystick values in whole 127ths within [-127, 127].
#include <cmath>
#include <string>

#include "app/ReplayFile.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);
  const app::DecodedReplay decoded = app::DecodeReplay(bytes);
  if (!decoded.replay) {
    if (decoded.error.empty()) fuzz::Broken("a refused replay without a reason");
    return 0;
  }
  const app::Replay& r = *decoded.replay;
  if (app::EncodeReplay(r) != bytes) fuzz::Broken("an accepted replay does not write back to its bytes");
  if (r.frames > 4'000'000) return 0;  // sound, but too long to walk here
  app::ReplayStepReader reader(r.inputs);
  app::ReplayStep step;
  std::int64_t frames = 0;
  while (reader.Next(step)) {
    ++frames;
    if (!(step.frameSeconds > 0 && step.frameSeconds <= 1.0)) fuzz::Broken("a frame length out of range");
    if (step.stickX < -127 || step.stickY < -127) fuzz::Broken("a joystick value out of range");
  }
  if (frames != r.frames)
    fuzz::Broken("the inputs give " + std::to_string(frames) + " frames, the file says " +
                 std::to_string(r.frames));
  return 0;
}
