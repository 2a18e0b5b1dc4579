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
#include "app/LogFile.h"
#include "app/Script.h"
#include "app/Simulation.h"
#include "content/Autopilot.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/services/NotificationScheduler.h"
#include "platform/services/SimulatedAdNetwork.h"
#ifdef CRUMBLE_HAS_DESKTOP
#include "platform/audio/AudioMixer.h"
#include "platform/desktop/DesktopRunner.h"
#endif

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

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);

  // What the game is set up with, played or simulated.
  content::SetupOptions setup;
  setup.dataDir = options.dataDir;
  setup.saveDir = options.saveDir;
  setup.seed = options.seed;
  setup.arena = options.arena;
  setup.nowUtc = options.now;
  if (options.adFill) setup.adFill = app::FormatNumber(*options.adFill);
  if (options.adLatency) setup.adLatency = app::FormatNumber(*options.adLatency);

  if (options.command == app::Command::Simulate) {
    app::RouteLog(nullptr, options.verbose);  // the simulator keeps nothing, its log neither
    app::SimulationOptions sim;
    sim.setup = setup;  // the simulator sets its own seeds and keeps no store
    sim.rank = options.simulateRank;
    sim.rounds = options.rounds.value_or(1);
    sim.seed = options.seed;
    sim.jobs = options.simulateJobs;
    sim.interrupted = &gInterrupted;
    std::cout << "seed=" << options.seed << std::endl;
    const app::SimulationResult r = app::RunSimulation(sim, std::cerr);
    if (!r.error.empty()) {
      std::cerr << "crumble: " << r.error << "\n";
      return r.exitCode;
    }
    std::printf("wins=%d losses=%d mean_seconds=%.2f\n", r.wins, r.losses, r.meanSeconds());
    return r.exitCode;
  }

  bool headless = options.headless;
  bool autoplay = options.autoplay;
  std::optional<int> rounds = options.rounds;
  // A window when there is a display; else the game says so and plays three rounds headless.
  bool desktop = false;
#ifdef CRUMBLE_HAS_DESKTOP
  if (!headless && options.script.empty())
    desktop = HasDisplay() && desktop::DesktopRunner::DisplayAvailable();
#endif
  if (!headless && !desktop) {
    std::cerr << "crumble: no display found; playing three rounds headless\n";
    headless = true;
    if (!autoplay && options.script.empty() && !options.frames) {
      autoplay = true;
      if (!rounds) rounds = 3;
    }
  }
  if (desktop && options.benchmarkFrames) autoplay = true;  // the benchmark draws an autoplayed round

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

  // The log file outlives the World, which logs as it shuts down; the routing ends before the file.
  std::unique_ptr<app::LogFile> logFile;
  struct RoutingEnd {
    ~RoutingEnd() { SetLogSink(nullptr); }
  } routingEnd;
  World world(options.seed);
#ifdef CRUMBLE_HAS_DESKTOP
  if (desktop) AudioMixer::Install(world, AudioDrive::Device);  // the sound device pulls it; setup keeps it
#endif
  setup.desktop = desktop;
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) {
    std::cerr << "crumble: " << ready.error << "\n";
    return ready.exitCode;
  }
  logFile = std::make_unique<app::LogFile>(options.saveDir / "crumble.log");
  app::RouteLog(logFile.get(), options.verbose);

  // Headless (and under the autopilot), nobody closes an ad by hand: the local network's ads play
  // to their end.
  if (auto* network = world.Service<SimulatedAdNetwork>(); network && (!desktop || autoplay))
    network->SetAutoPlay(AdAutoPlay::WatchToEnd);

  // Nothing in the program reads the play log or the ad network's record of requests: over
  // thousands of rounds in one process they would only grow.
  if (AudioMixer* mixer = AudioMixer::Find(world)) mixer->recording = false;
  if (auto* network = world.Service<SimulatedAdNetwork>()) network->StopRecordingRequests();

  if (!options.script.empty())
    script = std::make_unique<app::ScriptDriver>(world, std::move(parsedScript.steps), std::cout, std::cerr);
  if (script) script->startInScene = content::kGameScene;

  // The autopilot plays as a person would, through the menu, the joystick and the end panel, and
  // prints one line per finished round.
  if (autoplay) {
    std::cout << "seed=" << options.seed << std::endl;  // any run can be played again with --seed
    auto& pilot = world.CreateObject("Autopilot").AddComponent<content::Autopilot>();
    world.DontDestroyOnLoad(pilot.gameObject());
    pilot.hexMask = 1u << content::kHexLayer;
    pilot.pressTripling = options.autoplayX3;
    // In a window somebody is watching: the end panel stays up long enough to be read.
    if (desktop && !options.benchmarkFrames) pilot.continueDelay = 2.5f;
    pilot.onRoundFinished = [&](const content::RoundResult& r) {
      std::cout << content::RoundLine(r) << std::endl;
      if (rounds && r.round >= *rounds) world.Quit();
    };
  }

#ifdef CRUMBLE_HAS_DESKTOP
  if (desktop) {
    desktop::DesktopOptions d;
    d.width = options.width;
    d.height = options.height;
    d.screenshotPath = options.screenshot;
    if (options.quitAfter) d.quitAfterSeconds = *options.quitAfter;
    if (options.benchmarkFrames) d.benchmarkFrames = static_cast<long>(*options.benchmarkFrames);
    if (options.frames) d.frames = static_cast<long>(*options.frames);
    d.firstScene = content::kFirstScene;
    d.interrupted = &gInterrupted;
    return desktop::DesktopRunner().Run(world, d);
  }
#endif

  app::HeadlessRunner runner(world);
  app::RunLimits limits;
  limits.frames = options.frames;
  limits.interrupted = &gInterrupted;
  limits.script = script.get();
  return runner.Run(limits);
}
