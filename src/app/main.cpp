// crumble: the game's program. Parses the command line, sets the game up, then runs it headless
// or in a window.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/Script.h"
#include "content/GameSetup.h"
#include "platform/engine/World.h"
#include "platform/services/NotificationScheduler.h"

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
void OnInterrupt(int) {
  gInterrupted = 1;
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}
}  // namespace

int main(int argc, char** argv) {
  using namespace crumble;
  const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
  if (parsed.exitCode >= 0) return parsed.exitCode;
  const app::Options& options = parsed.options;

  if (options.command == app::Command::Notifications) return ListNotifications(options.saveDir, std::cout);
  if (options.command != app::Command::Play) {
    std::cerr << "crumble: this command is not part of this build yet\n";
    return 2;
  }

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);

  bool headless = options.headless;
  if (!headless) {
    std::cerr << (HasDisplay() ? "crumble: the window is not part of this build yet; playing headless\n"
                               : "crumble: no display found; playing headless\n");
    headless = true;
  }

  std::unique_ptr<app::ScriptDriver> script;
  app::ParsedScript parsedScript;
  if (!options.script.empty()) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
      std::cerr << "crumble: cannot read the script " << options.script << "\n";
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    parsedScript = app::ParseScript(text.str());
    if (!parsedScript.ok()) {
      std::cerr << options.script << ": " << parsedScript.error << "\n";
      return 2;
    }
  }

  World world(options.seed);
  content::SetupOptions setup;
  setup.dataDir = options.dataDir;
  setup.saveDir = options.saveDir;
  setup.seed = options.seed;
  setup.arena = options.arena;
  setup.nowUtc = options.now;
  if (options.adFill) setup.adFill = app::FormatNumber(*options.adFill);
  if (options.adLatency) setup.adLatency = app::FormatNumber(*options.adLatency);
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) {
    std::cerr << "crumble: " << ready.error << "\n";
    return ready.exitCode;
  }

  if (!options.script.empty())
    script = std::make_unique<app::ScriptDriver>(world, std::move(parsedScript.steps), std::cout, std::cerr);

  app::HeadlessRunner runner(world);
  app::RunLimits limits;
  limits.frames = options.frames;
  limits.interrupted = &gInterrupted;
  limits.script = script.get();
  return runner.Run(limits);
}
