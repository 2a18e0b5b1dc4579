// Fuzzes the scenery reader (data/scenery.json: fans, coins, signs, floaters, the terrain ring, the
// bounds), then draws the terrain textures an accepted file asks for. Holds it to: bad input is a
// DataError whose message begins with the file's name; the textures of an accepted file can be drawn.
#include <string>

#include "content/DataReader.h"
#include "content/SceneryContent.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Write("scenery.json", fuzz::AsText(data, size));
  try {
    const content::SceneryData scenery = content::LoadScenery(scratch.dir());
    (void)content::DrawTerrainTextures(scenery.terrain);
  } catch (const content::DataError& e) {
    if (!std::string(e.what()).starts_with("scenery.json: "))
      fuzz::Broken(std::string("the message does not name the file: ") + e.what());
  }
  return 0;
}
