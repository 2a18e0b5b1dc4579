// Fuzzes the shop's and the login calendar's readers: data/catalogue.json and data/daily.json,
// checked against the shipped looks. Input: catalogue.json, a line "%%", daily.json. Holds them to:
// bad input is a DataError whose message begins with the name of the file at fault; an accepted
// catalogue has skins with distinct meshes, and seven calendar days.
#include <set>
#include <string>

#include "content/DataReader.h"
#include "content/GameData.h"
#include "content/ProgressionContent.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  static const content::LooksData looks = content::LoadLooks(fuzz::SourceData());
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  scratch.Write("catalogue.json", parts[0]);
  scratch.Write("daily.json", parts[1]);
  try {
    const content::ProgressionData p = content::LoadProgression(scratch.dir(), &looks);
    std::set<std::string> meshes;
    for (const auto& skin : p.skins)
      if (!meshes.insert(skin.meshName).second) fuzz::Broken("two accepted skins share a mesh");
    if (p.skins.empty() || p.days.size() != 7) fuzz::Broken("an accepted catalogue lacks skins or days");
  } catch (const content::DataError& e) {
    const std::string what = e.what();
    if (!what.starts_with("catalogue.json: ") && !what.starts_with("daily.json: "))
      fuzz::Broken("the message does not name the file: " + what);
  }
  return 0;
}
