// Fuzzes the looks reader (data/looks.json). Holds it to: bad input is a DataError whose message
// begins with the file's name; accepted looks hold the zombie's slot and the four stickman colours.
#include <string>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  scratch.Write("looks.json", fuzz::AsText(data, size));
  try {
    const content::LooksData l = content::LoadLooks(scratch.dir());
    if (static_cast<std::size_t>(l.zombieIndex) >= l.hyperCasual.size() || l.stickman.size() != 4)
      fuzz::Broken("accepted looks lack the zombie look or a stickman colour");
  } catch (const content::DataError& e) {
    if (!std::string(e.what()).starts_with("looks.json: "))
      fuzz::Broken(std::string("the message does not name the file: ") + e.what());
  }
  return 0;
}
