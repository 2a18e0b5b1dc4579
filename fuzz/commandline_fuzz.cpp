// Fuzzes the command line (ParseCommandLine). Input: one argument a line, after the program's name.
// Holds it to: the exit code is -1 (run), 0 (help) or 2 (bad input), never an escaped exception; a
// command line that runs has both folders resolved, a window size in 64..16384, a `--now` the clock
// can read, an arena name (when given) of letters, digits, - and _, and an ad fill rate in 0..1.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/services/Clock.h"

using namespace crumble;

namespace {

// The help and usage texts would flood the run; they go to a buffer that is dropped.
struct Silence {
  Silence() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
  ~Silence() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }
  std::ostringstream sink;
  std::streambuf* out;
  std::streambuf* err;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"crumble"};
  std::string_view text = fuzz::AsText(data, size);
  while (!text.empty() && args.size() < 64) {
    const std::size_t end = text.find('\n');
    args.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  app::ParseResult result;
  {
    const Silence silence;
    result = app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  }
  if (result.exitCode != -1 && result.exitCode != 0 && result.exitCode != 2)
    fuzz::Broken("exit code " + std::to_string(result.exitCode));
  if (result.exitCode != -1) return 0;
  const app::Options& o = result.options;
  if (o.saveDir.empty() || o.dataDir.empty()) fuzz::Broken("a folder was left unresolved");
  if (o.width < 64 || o.width > 16384 || o.height < 64 || o.height > 16384)
    fuzz::Broken("window size out of range");
  if (!o.now.empty() && !ParseUtc(o.now))
    fuzz::Broken("--now \"" + o.now + "\" passed but the clock cannot read it");
  if (o.arena.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
    fuzz::Broken("arena name \"" + o.arena + "\" passed");
  if (o.adFill && !(*o.adFill >= 0 && *o.adFill <= 1)) fuzz::Broken("--ad-fill outside 0..1 passed");
  if (o.rounds && *o.rounds < 1) fuzz::Broken("--rounds below 1 passed");
  return 0;
}
