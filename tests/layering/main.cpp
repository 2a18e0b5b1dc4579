// The layering check over the game's own tree: `layering SRC_DIR` prints each include that breaks the
// layers and exits 1 when there is one.
#include <iostream>

#include "GameLayers.h"
#include "KnownCycles.h"
#include "Layering.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: layering SRC_DIR\n";
    return 2;
  }
  const layering::Report report = layering::Check(argv[1], layering::KnownCycles(), layering::GameLayers());
  for (const auto& problem : report.problems) std::cout << problem << '\n';
  if (!report.problems.empty()) return 1;
  std::cout << "layering: every include points down\n";
  return 0;
}
