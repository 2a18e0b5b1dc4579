/*
 * Walks a source tree, turns each quoted include into an edge between two folders and reports the
 * edges and loops that break the rules. One pass over the sorted files checks the single includes
 * and builds the graph; the loop search runs after it, since it needs the whole graph. Loops are
 * then compared with the known list in both directions, so an unlisted loop and a listed one that
 * no longer exists are both problems.
 */
#include "Layering.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

namespace layering {
namespace fs = std::filesystem;

namespace {

// "platform/engine/World.h" -> "platform/engine"; "arena/Hex.h" -> "arena"; "Hex.h" -> "" (a sibling).
// The game's folders may also sit under one game/ folder: "game/arena/Hex.h" -> "game/arena".
std::string FolderOf(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& part : relative) parts.push_back(part.string());
  if (parts.size() < 2) return {};
  // Three parts are needed because the last is the file: "platform/World.h" stays in "platform",
  // while "platform/engine/World.h" is in "platform/engine".
  if ((parts[0] == "platform" || parts[0] == "game") && parts.size() >= 3) return parts[0] + "/" + parts[1];
  return parts[0];
}

bool IsPlatform(const std::string& folder) {
  return folder.rfind("platform", 0) == 0;
}

struct Edge {
  std::string from, to, where;  // where: "<file>:<line>" of one include that makes the edge
};

// Strongly connected components of the folder graph (Tarjan), those of two folders or more.
std::vector<Cycle> Loops(const std::map<std::string, std::set<std::string>>& graph) {
  // index is the order of first visit; low is the smallest index found so far that v can reach
  // among folders still on the stack.
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<Cycle> loops;
  int next = 0;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    if (auto it = graph.find(v); it != graph.end()) {
      for (const auto& w : it->second) {
        if (!index.contains(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.contains(w)) {
          // A folder off the stack belongs to a finished component, and counting its index would
          // wrongly tie v to it.
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    // If low is smaller, v belongs to a component whose first folder is further down the stack,
    // and that one will collect it.
    if (low[v] != index[v]) return;
    Cycle component;
    std::string w;
    // Everything above v on the stack, and v itself, forms one component. For a -> b -> a, b gets
    // low 0 and stays, then a pops both.
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.push_back(w);
    } while (w != v);
    if (component.size() > 1) {
      // Sorted order lets a loop match its entry in the known list and lets Check use
      // binary_search on it.
      std::sort(component.begin(), component.end());
      loops.push_back(std::move(component));
    }
  };
  // One start may not reach the whole graph, so each folder not yet visited starts a search of its
  // own.
  for (const auto& [v, _] : graph) {
    if (!index.contains(v)) visit(v);
  }
  std::sort(loops.begin(), loops.end());
  return loops;
}

std::string Join(const Cycle& folders) {
  std::string text;
  for (const auto& f : folders) text += (text.empty() ? "" : " <-> ") + f;
  return text;
}

}  // namespace

Report Check(const fs::path& root, const std::set<Cycle>& knownCycles, const Layers& layers) {
  // The quote right after include leaves angle brackets out, and the anchor skips a line that
  // begins with a comment sign.
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  Report report;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // reports in a fixed order

  std::map<std::string, std::size_t> height;  // a folder's place in `layers`
  // try_emplace keeps the first place of a folder that is named twice.
  for (std::size_t i = 0; i < layers.size(); ++i) height.try_emplace(layers[i], i);

  std::map<std::string, std::set<std::string>> graph;
  std::vector<Edge> edges;
  for (const auto& file : files) {
    const fs::path relative = fs::relative(file, root);
    const std::string from = FolderOf(relative);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string to = FolderOf(fs::path(match[1].str()));
      // An empty folder means a sibling file, and includes within one folder cannot break a rule.
      if (to.empty() || to == from) continue;
      const std::string where = relative.generic_string() + ":" + std::to_string(number);
      if (IsPlatform(from) && !IsPlatform(to)) {
        report.problems.push_back(where + ": the runtime includes game code (" + match[1].str() + ")");
      }
      // The window's own files do not get here, since an include within platform/desktop was
      // skipped above.
      if (to == "platform/desktop" && from != "app") {
        report.problems.push_back(where + ": only the program includes the window's code (" + match[1].str() +
                                  ")");
      }
      // Both folders must be named in the layers; otherwise there is no order to compare.
      if (const auto f = height.find(from), t = height.find(to);
          f != height.end() && t != height.end() && t->second > f->second) {
        report.problems.push_back(where + ": " + from + " includes " + to + ", a layer above it (" +
                                  match[1].str() + ")");
      }
      // insert succeeds once per pair, so an edge keeps the first include that made it, as an
      // example for the loop report.
      if (graph[from].insert(to).second) edges.push_back({from, to, where});
      graph.try_emplace(to);
    }
  }

  report.cycles = Loops(graph);
  for (const auto& loop : report.cycles) {
    if (knownCycles.contains(loop)) continue;
    std::string text = "folders include each other: " + Join(loop) + " (";
    bool first = true;
    for (const auto& e : edges) {
      // Both ends must lie in the loop, which leaves out edges that merely lead into it or away
      // from it.
      if (!std::binary_search(loop.begin(), loop.end(), e.from) ||
          !std::binary_search(loop.begin(), loop.end(), e.to)) {
        continue;
      }
      text += (first ? "" : ", ") + e.where + " " + e.from + " -> " + e.to;
      first = false;
    }
    report.problems.push_back(text + ")");
  }
  // A known loop that gained a folder is a different list, so it is reported twice: as a new loop
  // above and as gone here.
  for (const auto& known : knownCycles) {
    if (std::find(report.cycles.begin(), report.cycles.end(), known) == report.cycles.end()) {
      report.problems.push_back("the known loop " + Join(known) + " is gone: take it off the list");
    }
  }
  return report;
}

}  // namespace layering
