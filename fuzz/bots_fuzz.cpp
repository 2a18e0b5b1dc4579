// Fuzzes the bot roster's readers: data/bots.json (profiles, override, spawn points, search settings)
// and data/bot-names.txt. Input: bots.json, a line "%%", bot-names.txt. Holds them to: bad input is
// a DataError whose message begins with the name of the file at fault; an accepted roster has its
// five profiles and names without line ends.
#include <string>

#include "content/DataReader.h"
#include "content/RoundContent.h"
#include "fuzz/FuzzSupport.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  fuzz::Scratch& scratch = fuzz::Scratch::Get();
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 2);
  scratch.Write("bots.json", parts[0]);
  scratch.Write("bot-names.txt", parts[1]);
  try {
    const content::BotsData bots = content::LoadBotsData(scratch.dir());
    if (bots.profiles.size() != 5 || bots.labels.size() != bots.profiles.size())
      fuzz::Broken("an accepted roster does not hold five labelled profiles");
    for (const std::string& name : bots.names)
      if (name.empty() || name.find('\n') != std::string::npos)
        fuzz::Broken("a bot name is empty or spans lines");
  } catch (const content::DataError& e) {
    const std::string what = e.what();
    if (!what.starts_with("bots.json: ") && !what.starts_with("bot-names.txt: "))
      fuzz::Broken("the message does not name the file: " + what);
  }
  return 0;
}
