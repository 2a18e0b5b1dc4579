// Layering: reads the quoted includes of a source tree and reports the ones that break the layers.
//
// A file's folder is its first folder under the tree's root, or platform/<module> (game/<module>)
// inside platform/ (game/).
// The rules:
//   - platform/ includes nothing from outside platform/ (the runtime knows nothing of the game);
//   - only app/ and platform/desktop/ itself include platform/desktop/ (the game draws and hears
//     through the runtime's models, never the window's own code);
//   - no two folders include each other, directly or round a loop, except the loops named in
//     `knownCycles` (each a sorted list of folders), which are reported only once they are gone so
//     the list shrinks with the code;
//   - of the folders named in `layers` (lowest first), none includes one named after it; a folder
//     not named there is held only by the rules above.
// Includes with angle brackets are outside the tree and not read.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace layering {

using Cycle = std::vector<std::string>;   // the folders of one loop, sorted
using Layers = std::vector<std::string>;  // folders in their order, lowest first

struct Report {
  std::vector<std::string> problems;  // one line each: "<file>: <what is wrong>"
  std::vector<Cycle> cycles;          // every loop found, known or not
};

[[nodiscard]] Report Check(const std::filesystem::path& root, const std::set<Cycle>& knownCycles,
                           const Layers& layers = {});

}  // namespace layering
