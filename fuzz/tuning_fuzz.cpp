// Fuzzes the tuning reader (data/tuning.json). Holds it to: bad input is a DataError whose message
// begins with the file's name; accepted values keep the bounds the physics relies on.
#include <string>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Write("tuning.json", fuzz::AsText(data, size));
  try {
    const content::TuningData t = content::LoadTuning(scratch.dir());
    if (!(t.fixedDeltaTime > 0) || t.moverHeight < 2 * t.moverRadius)
      fuzz::Broken("accepted tuning breaks the mover's bounds");
  } catch (const content::DataError& e) {
    if (!std::string(e.what()).starts_with("tuning.json: "))
      fuzz::Broken(std::string("the message does not name the file: ") + e.what());
  }
  return 0;
}
