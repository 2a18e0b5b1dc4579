// Fuzzes the arena reader (data/arenas/<name>.json): LoadArena, then the path grid read from the same
// file. Holds it to: bad input is a DataError whose message begins with the file's shown name; a file
// that passes gives an arena whose tile counts fit an int.
#include <string>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/PathArenaContent.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Write("arenas/fuzz.json", fuzz::AsText(data, size));
  try {
    const content::ArenaData arena = content::LoadArena(scratch.dir(), "fuzz");
    if (arena.layers.empty() || arena.variants.size() != 4)
      fuzz::Broken("an accepted arena lacks layers or variants");
    for (std::size_t i = 0; i < arena.layers.size(); ++i)
      if (arena.TilesPerLayer(i) < 1) fuzz::Broken("a layer of an accepted arena has no tiles");
    (void)content::LoadPathGrid(scratch.dir(), "fuzz", arena);
  } catch (const content::DataError& e) {
    if (!std::string(e.what()).starts_with("arenas/fuzz.json: "))
      fuzz::Broken(std::string("the message does not name the file: ") + e.what());
  }
  return 0;
}
