/*
 * Turns the program's arguments into Options, or into a message and an exit code: 0 after help, 2
 * for a wrong command line. ParseCommandLine declares the options and subcommands to CLI11, lets
 * it parse, then applies the checks that CLI11 was not given, and last fills in the defaults. That
 * order matters, since the defaults are chosen by whether an option was given and whether its text
 * is empty. The functions before it find the default folders, draw a seed and check numbers and
 * time stamps.
 */
#include "app/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

namespace crumble::app {

namespace {

// `$<variable>/crumble` when the variable holds an absolute path, else `~/<underHome>/crumble`. A
// relative one is to be ignored: it would put the files wherever the game was started.
std::filesystem::path XdgDir(const char* variable, const char* underHome, const char* lastResort) {
  // getenv gives null for an unset variable, so the pointer is tested before its first character
  // is read; an empty value fails the slash test as well.
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/')
    return std::filesystem::path(xdg) / "crumble";
  std::string home;
  // An empty HOME counts as unset and falls through to the user database.
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
    home = user->pw_dir;  // HOME unset (a service, a cron job): the user database knows
  }
  if (!home.empty()) return std::filesystem::path(home) / underHome / "crumble";
  // Reached when no home directory is known. Both callers pass a relative name, so the folder then
  // lies under the current directory.
  return std::filesystem::path(lastResort);
}

}  // namespace

// With XDG_DATA_HOME=/srv/data this is /srv/data/crumble; with it unset and HOME=/home/me it is
// /home/me/.local/share/crumble.
std::filesystem::path DefaultSaveDir() {
  return XdgDir("XDG_DATA_HOME", ".local/share", ".crumble");
}

// The cache has its own variable and folder, so that clearing it leaves the profile alone.
std::filesystem::path DefaultCacheDir() {
  return XdgDir("XDG_CACHE_HOME", ".cache", ".crumble-cache");
}

namespace {

// A whole number from `min` to `max` written in decimal, or nothing.
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t min, std::int64_t max) {
  // Plain digits alone get through. stoll by itself would skip the space in " 7", take the sign in
  // "+5" and read "1e3" as 1.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::int64_t value = std::stoll(text);
  if (value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace

// The installed folder is taken if it was built in and exists on this machine; otherwise the
// source tree's is returned without a look at whether it is there.
std::filesystem::path DefaultDataDir() {
#ifdef CRUMBLE_INSTALL_DATA_DIR
  if (std::filesystem::exists(CRUMBLE_INSTALL_DATA_DIR)) return CRUMBLE_INSTALL_DATA_DIR;
#endif
  return CRUMBLE_SOURCE_DATA_DIR;
}

std::string FormatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// random_device yields 32 bits at a time, so two draws make the seed. The first is widened before
// the shift, because shifting a 32-bit value by 32 is undefined.
std::uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
}

// Checks the shape first, then the digits, then the calendar: 2024-02-29T00:00:00Z passes,
// 2023-02-29T00:00:00Z does not.
bool IsUtcStamp(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail = 0;
  // The length is tested first, which keeps the fixed positions read after it within the text.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return false;
  // Needed because sscanf's %d also takes blanks and signs, so that "+1" or " 1" would pass as a
  // month.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text[i] < '0' || text[i] > '9') return false;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays. A second of 60 is refused, so a leap second
  // cannot be given.
  if (mo < 1 || mo > 12 || h > 23 || mi > 59 || s > 59 || d < 1) return false;
  // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days = kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
  return d <= days;
}

// The result carries the options on success; on help or an error its exitCode is set and the
// options may be half filled.
ParseResult ParseCommandLine(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"Crumble: run across the crumbling hexagons and be the last one standing."};
  cli.name("crumble");
  std::string saveDir, dataDir, size, renderScale;
  // -1 stands for "not given". The checks on these options refuse negative numbers, so a user
  // cannot enter it.
  std::int64_t frames = -1, benchmarkFrames = -1;
  // Kept as text so that WholeNumber can judge it; the game, simulate and balance all write to
  // this one variable.
  std::string roundsText;
  double adFill = -1, adLatency = -1, quitAfter = -1;

  cli.add_flag("--headless", o.headless, "Run without a window");
  // The Option pointers are kept to ask later whether an option was given, which the value alone
  // cannot tell: --seed 0 is a real choice.
  CLI::Option* seedOption = cli.add_option(
      "--seed", o.seed, "Seed of the random generator; one seed reproduces a run (default: a fresh one)");
  cli.add_flag("--verbose", o.verbose, "The game's log lines also go to standard error");
  CLI::Option* saveDirOption =
      cli.add_option("--save-dir", saveDir, "Where the profile is kept (default $XDG_DATA_HOME/crumble)");
  CLI::Option* dataDirOption = cli.add_option(
      "--data-dir", dataDir, "The game's data folder (default: the installed or source-tree data/)");
  cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_flag("--autoplay", o.autoplay, "An autopilot plays round after round");
  cli.add_flag("--autoplay-x3", o.autoplayX3,
               "The autopilot also presses the tripling button and watches the video");
  cli.add_flag("--autoplay-watch", o.autoplayWatch,
               "After a loss the autopilot presses WATCH and follows the survivors before Continue");
  cli.add_option("--rounds", roundsText, "Stop after N finished rounds");
  CLI::Option* adFillOption = cli.add_option("--ad-fill", adFill, "The local ad network's fill rate, 0 to 1")
                                  ->check(CLI::Range(0.0, 1.0));
  CLI::Option* adLatencyOption =
      cli.add_option("--ad-latency", adLatency, "The local ad network's load latency in seconds")
          ->check(CLI::NonNegativeNumber);
  CLI::Option* screenshotOption =
      cli.add_option("--screenshot", o.screenshot, "Write a PNG of the window to FILE (with --quit-after)");
  CLI::Option* quitAfterOption =
      cli.add_option("--quit-after", quitAfter, "Quit after SECONDS of play")->check(CLI::NonNegativeNumber);
  cli.add_option("--size", size, "Window size WxH (default: as it was left, else 540x960)");
  cli.add_option("--render-scale", renderScale,
                 "Draw the 3D scene at S (0.25 to 1) of the window's sides, or auto for large windows "
                 "(default: as it was left, else auto)");
  cli.add_option("--benchmark-frames", benchmarkFrames, "Draw N frames of an autoplayed round, print fps=")
      ->check(CLI::PositiveNumber);
  cli.add_option("--now", o.now, "The clock starts at this UTC moment, yyyy-mm-ddThh:mm:ssZ");
  CLI::Option* arenaOption = cli.add_option(
      "--arena", o.arena, "The arena to play for the whole run: hex or path (default: the menu's switch)");
  cli.add_flag("--debug", o.debug, "Show the developers' labels (the bots' profile name)");
  cli.add_option("--script", o.script, "A headless UI script to drive the game (see the README)");
  cli.add_option("--record", o.record, "Keep a replay of the run in FILE (see `crumble replay`)");

  // The subcommands bind many of their options to the same variables as the main command, so the
  // checks after parsing serve them all.
  CLI::App* simulate =
      cli.add_subcommand("simulate", "Headless rounds against the bots of one trophy standing");
  simulate->add_option("--rank", o.simulateRank, "Trophy points that pick the bots' band")
      ->required()
      ->check(CLI::NonNegativeNumber);
  simulate->add_option("--rounds", roundsText, "Number of rounds")->required();
  CLI::Option* simulateSeed = simulate->add_option("--seed", o.seed, "Seed of the random generator");
  CLI::Option* simulateArena =
      simulate->add_option("--arena", o.arena, "The arena to play: hex or path (default hex)");
  simulate
      ->add_option("--jobs", o.simulateJobs,
                   "Worker processes sharing the rounds (the result depends on their number)")
      ->check(CLI::Range(1, 64));
  CLI::App* replay = cli.add_subcommand("replay", "Play a recorded run again and check it ends the same");
  replay->add_flag("--headless", o.headless, "Play it without a window, as fast as the machine allows");
  replay->add_option("file", o.replayFile, "The replay file (made with --record)")->required();
  CLI::App* balance =
      cli.add_subcommand("balance", "Simulated rounds for the five trophy bands: a table and balance.svg");
  balance->add_option("--rounds", roundsText, "Rounds per band (default 200)");
  CLI::Option* balanceArena = balance->add_option("--arena", o.arena, "The arena: hex or path (default hex)");
  balance->add_option("--out", o.balanceOut, "The folder balance.svg goes to (default: the current one)");
  CLI::Option* balanceSeed = balance->add_option("--seed", o.seed, "Seed of the random generator");
  CLI::App* notifications = cli.add_subcommand("notifications", "List the pending local notifications");
  CLI::Option* listSaveDirOption =
      notifications->add_option("--save-dir", saveDir, "The save directory to read");

  try {
    // CLI11 reports a request for help by throwing. Both help types derive from ParseError, so
    // they must be caught before it, or help would end as an error with code 2.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    result.exitCode = 0;
    return result;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << cli.help("", CLI::AppFormatMode::All);
    result.exitCode = 0;
    return result;
  } catch (const CLI::ParseError& e) {
    std::cerr << "crumble: " << e.what() << "\n\n" << cli.help();
    result.exitCode = 2;
    return result;
  }
  // Prints the reason and hands back a copy of the result with exit code 2, so that each check can
  // return it in one statement.
  auto fail = [&](const std::string& what) {
    std::cerr << "crumble: " << what << "\n";
    result.exitCode = 2;
    return result;
  };
  // NaN passes every range check (it compares false both ways), and infinity is no length of time.
  const struct {
    CLI::Option* option;
    double value;
  } numbers[] = {{adFillOption, adFill}, {adLatencyOption, adLatency}, {quitAfterOption, quitAfter}};
  // Without this, --quit-after nan would fail the >= 0 test near the end and be dropped as if it
  // had not been given.
  for (const auto& n : numbers)
    if (n.option->count() > 0 && !std::isfinite(n.value))
      return fail(n.option->get_name() + " takes a finite number, not \"" + FormatNumber(n.value) + "\"");
  // An empty directory would quietly become the default one: the player's real profile.
  for (CLI::Option* option : {saveDirOption, listSaveDirOption, dataDirOption})
    if (option->count() > 0 && (option == dataDirOption ? dataDir : saveDir).empty())
      return fail(option->get_name() + " takes a directory, not an empty text");
  // To the later --quit-after check, an empty name would look the same as no --screenshot at all.
  if (screenshotOption->count() > 0 && o.screenshot.empty())
    return fail("--screenshot takes the name of the PNG file to write, not an empty text");
  // The counts are asked as well as the text, so that --rounds "" is reported rather than taken as
  // not given.
  int rounds = -1;
  if (!roundsText.empty() ||
      (simulate->count("--rounds") + balance->count("--rounds") + cli.count("--rounds")) > 0) {
    // The upper bound makes the cast to int below lose nothing.
    const std::optional<std::int64_t> n = WholeNumber(roundsText, 1, INT_MAX);
    if (!n)
      return fail("--rounds takes a whole number of rounds from 1 to " + std::to_string(INT_MAX) +
                  ", not \"" + roundsText.substr(0, 80) + "\"");
    rounds = static_cast<int>(*n);
  }
  // Without a subcommand the command keeps its initial value; if more than one were set, the later
  // line here would win.
  if (*simulate) o.command = Command::Simulate;
  if (*notifications) o.command = Command::Notifications;
  if (*replay) o.command = Command::Replay;
  if (*balance) o.command = Command::Balance;
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, tail = 0;
    // Exactly three conversions must succeed: "540x960" gives 3, "540" gives 1, and "540x960p"
    // fills tail as well and gives 4.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || (x != 'x' && x != 'X') || w < 64 ||
        h < 64 || w > 16384 || h > 16384)
      return fail("--size takes WxH, for example 540x960 (each side 64 to 16384), not \"" + size + "\"");
    o.width = w;
    o.height = h;
    o.sizeGiven = true;
  }
  if (cli.count("--render-scale") > 0) {
    double scale = -1;
    const char* last = renderScale.data() + renderScale.size();
    // The number must use up the whole text: "0.5x" stops short of the end and is refused. "nan"
    // is read, but fails the comparison with 0.25. A scale of 0 in the options stands for auto.
    const auto read = std::from_chars(renderScale.data(), last, scale);
    if (renderScale == "auto")
      o.renderScale = 0.0f;
    else if (read.ec == std::errc() && read.ptr == last && scale >= 0.25 && scale <= 1.0)
      o.renderScale = static_cast<float>(scale);
    else
      return fail("--render-scale takes a share of the window from 0.25 to 1, or auto, not \"" +
                  renderScale.substr(0, 80) + "\"");
  }
  if (!o.now.empty() && !IsUtcStamp(o.now))
    return fail("--now takes a UTC moment such as 2026-12-23T13:00:00Z, not \"" + o.now + "\"");
  // An empty arena is refused when the option was given and accepted when it was not. Capitals,
  // dots and slashes are refused, so "Hex" and "hex.json" both fail.
  if (((arenaOption->count() > 0 || simulateArena->count() > 0 || balanceArena->count() > 0) &&
       o.arena.empty()) ||
      o.arena.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != std::string::npos)
    return fail("--arena takes the name of a file in data/arenas/ (letters, digits, - and _), not \"" +
                o.arena + "\"");
  // A negative quitAfter can only be the initial -1 here.
  if (!o.screenshot.empty() && quitAfter < 0) return fail("--screenshot needs --quit-after SECONDS");
  // Empty means not given by now, as an empty directory was turned away above.
  o.saveDir = saveDir.empty() ? DefaultSaveDir() : std::filesystem::path(saveDir);
  o.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  // What was not given leaves the initial value in Options untouched. Zero frames count as given,
  // while rounds and benchmark frames start at 1.
  if (frames >= 0) o.frames = frames;
  if (benchmarkFrames > 0) o.benchmarkFrames = benchmarkFrames;
  if (rounds > 0) o.rounds = rounds;
  if (adFill >= 0) o.adFill = adFill;
  if (adLatency >= 0) o.adLatency = adLatency;
  if (quitAfter >= 0) o.quitAfter = quitAfter;
  // Either variant implies the autopilot, so --autoplay need not be added.
  if (o.autoplayX3 || o.autoplayWatch) o.autoplay = true;
  // The three --seed options share one variable, so a fresh seed is drawn when none of them was
  // used; otherwise it would overwrite the user's.
  if (seedOption->count() == 0 && simulateSeed->count() == 0 && balanceSeed->count() == 0)
    o.seed = FreshSeed();
  return result;
}

}  // namespace crumble::app
