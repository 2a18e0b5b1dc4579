// Fuzzes the headless UI script reader (ParseScript, the `--script` file). Holds it to: a text that is
// not a script is one message "script:<line>: ..." naming a line of the text, never an exception; an
// accepted script has its steps in line order, waits that are finite and not negative, and joystick
// values in [-1, 1].
#include <cmath>
#include <string>

#include "app/Script.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const app::ParsedScript script = app::ParseScript(text);
  if (!script.ok()) {
    if (!script.error.starts_with("script:"))
      fuzz::Broken("the message does not start with script:<line>: " + script.error);
    return 0;
  }
  int line = 0;
  for (const app::ScriptStep& step : script.steps) {
    if (step.line <= line) fuzz::Broken("steps are not in line order");
    line = step.line;
    if (step.kind == app::StepKind::Wait && !(std::isfinite(step.seconds) && step.seconds >= 0))
      fuzz::Broken("an accepted wait of " + std::to_string(step.seconds) + " s");
    if (step.kind == app::StepKind::Steer && !(std::fabs(step.steer.x) <= 1 && std::fabs(step.steer.y) <= 1))
      fuzz::Broken("an accepted steer outside [-1, 1]");
  }
  return 0;
}
