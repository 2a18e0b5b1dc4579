// The command line of the crumble program: what the player or a tool asked for.
//
//   crumble [options]                       the game (a window, or headless)
//   crumble simulate --rank R --rounds N    headless balance rounds against one trophy band
//   crumble notifications                   the pending local notifications
//   crumble replay [--headless] FILE        plays a recorded run again and checks it ends the same
//   crumble balance [--rounds N] [--arena A] [--out DIR]   the five trophy bands' report
// `crumble --help` lists every option. Bad input is exit code 2 with the usage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Simulation.h"

namespace crumble::app {

enum class Command : std::uint8_t { Play, Simulate, Notifications, Replay, Balance };

struct Options {
  Command command = Command::Play;
  bool headless = false;
  // The seed in use: --seed N, else one drawn from the operating system at parsing, so every
  // launch differs and `seed=N` can replay it.
  std::uint64_t seed = 1;
  bool verbose = false;           // the game's own log lines also go to standard error
  std::filesystem::path saveDir;  // resolved: never empty after parsing
  std::filesystem::path dataDir;  // resolved: never empty after parsing
  std::optional<std::int64_t> frames;
  bool autoplay = false;
  bool autoplayX3 = false;
  bool debug = false;
  bool autoplayWatch = false;
  std::optional<int> rounds;
  std::optional<double> adFill;     // 0..1
  std::optional<double> adLatency;  // seconds, >= 0
  std::string screenshot;
  std::optional<double> quitAfter;  // seconds
  int width = 540;
  int height = 960;
  bool sizeGiven = false;  // --size was on the command line: it wins over the remembered window
  std::optional<std::int64_t> benchmarkFrames;
  // --render-scale: the 3D scene's share of the window's sides, 0.25 to 1, or 0 for "auto" (chosen for
  // the window's size); unset: as the window was left.
  std::optional<float> renderScale;
  std::string now;    // UTC yyyy-mm-ddThh:mm:ssZ, checked
  std::string arena;  // given with --arena, it wins for the whole run; empty: the menu's stored choice
  std::string script;
  int simulateRank = 0;
  int simulateJobs = kDefaultSimulationJobs;  // worker processes of `simulate`
  std::string record;                         // --record FILE: the run's replay goes there
  std::string replayFile;                     // `replay FILE`
  std::string balanceOut;                     // `balance --out DIR`; empty: the current folder
};

struct ParseResult {
  int exitCode = -1;  // -1: go on and run; otherwise exit with it (0 after --help, 2 on bad input)
  Options options;
};

// Parses argv; prints the help or a usage error itself (to `out` and `err`).
[[nodiscard]] ParseResult ParseCommandLine(int argc, const char* const* argv);

// $XDG_DATA_HOME/crumble, else ~/.local/share/crumble.
[[nodiscard]] std::filesystem::path DefaultSaveDir();
// $XDG_CACHE_HOME/crumble, else ~/.cache/crumble: what can be made again (the label font's atlas).
[[nodiscard]] std::filesystem::path DefaultCacheDir();
// The installed data folder when it exists, else the source tree's.
[[nodiscard]] std::filesystem::path DefaultDataDir();

// A number written back as text that reads as the same double.
[[nodiscard]] std::string FormatNumber(double value);

// A fresh seed from the operating system's entropy source.
[[nodiscard]] std::uint64_t FreshSeed();

// True for text of the form yyyy-mm-ddThh:mm:ssZ naming a real moment.
[[nodiscard]] bool IsUtcStamp(const std::string& text);

}  // namespace crumble::app
