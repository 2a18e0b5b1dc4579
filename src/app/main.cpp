// crumble: the game's program. Parses the command line, sets the game up, then runs it headless
// or in a window.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/Autopilot.h"
#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/LogFile.h"
#include "app/Progress.h"
#include "app/Replay.h"
#include "app/ReplayCommand.h"
#include "app/Script.h"
#include "app/Simulation.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "content/SoundBank.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/services/NotificationScheduler.h"
#include "platform/services/SimulatedAdNetwork.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"
#endif
#ifdef CRUMBLE_HAS_DESKTOP
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/WebPage.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/DesktopNotifier.h"
#endif

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
void OnInterrupt(int) {
  gInterrupted = 1;
}

// At quit: a profile change the disk never took is said plainly, and the run is a failure.
int FinishSaving(crumble::World& world, int exitCode) {
  crumble::PrefsStore* store = world.Service<crumble::PrefsStore>();
  if (!store || store->PendingChanges() == 0) return exitCode;
  store->RetryPending();
  if (const std::size_t pending = store->PendingChanges(); pending > 0) {
    std::cerr << "crumble: " << pending << " changes to the profile could not be saved and are lost\n";
    return exitCode == 0 ? 1 : exitCode;
  }
  return exitCode;
}

#if defined(CRUMBLE_HAS_DESKTOP) && !defined(__EMSCRIPTEN__)
bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}
#endif
#ifdef __EMSCRIPTEN__
crumble::World* gPageWorld = nullptr;
std::string gProbeAnswer;
#endif
}  // namespace

#ifdef __EMSCRIPTEN__
// The page's probe, for its tests and tools (the browser's counterpart of --script): runs one script
// line against the running game at once ("expect-visible countdown", "pref Money", "click startButton")
// and answers "ok <what it printed>" or "fail <why>"; "player" answers "ok <x> <z>", where the
// player's character stands; "where PATH W H" the centre of that UI object on a W x H pixel screen;
// "paused" answers ok while the application is paused (the tab hidden).
// Called from the page between frames.
extern "C" EMSCRIPTEN_KEEPALIVE const char* crumble_probe(const char* line) {
  using namespace crumble;
  gProbeAnswer = "fail the game has not started";
  if (!gPageWorld) return gProbeAnswer.c_str();
  const std::string text(line);
  if (text == "player") {
    const GameObject* player = gPageWorld->FindWithTag("Player");
    if (!player) return (gProbeAnswer = "fail no player in the scene").c_str();
    const Vec3 at = player->transform().position();
    gProbeAnswer = "ok " + app::FormatNumber(at.x) + " " + app::FormatNumber(at.z);
    return gProbeAnswer.c_str();
  }
  if (text == "paused")
    return (gProbeAnswer = gPageWorld->applicationPaused() ? "ok paused" : "fail running").c_str();
  if (text.starts_with("where ")) {
    std::istringstream in(text.substr(6));
    std::string path;
    float w = 0, h = 0;
    in >> path >> w >> h;
    const GameObject* object = FindByPath(*gPageWorld, path).object();
    const RectTransform* rect = object ? object->GetComponent<RectTransform>() : nullptr;
    if (!rect || w <= 0 || h <= 0) return (gProbeAnswer = "fail no one UI object at " + path).c_str();
    const Vec2 centre = rect->WorldRect(Vec2(w, h)).center();
    gProbeAnswer = "ok " + app::FormatNumber(centre.x) + " " + app::FormatNumber(centre.y);
    return gProbeAnswer.c_str();
  }
  app::ParsedScript parsed = app::ParseScript(text);
  if (!parsed.ok()) return (gProbeAnswer = "fail " + parsed.error).c_str();
  std::ostringstream out, err;
  app::ScriptDriver driver(*gPageWorld, std::move(parsed.steps), out, err);
  driver.Advance();
  gProbeAnswer = driver.failed() ? "fail " + err.str() : "ok " + out.str();
  while (!gProbeAnswer.empty() && gProbeAnswer.back() == '\n') gProbeAnswer.pop_back();
  return gProbeAnswer.c_str();
}
#endif

int main(int argc, char** argv) {
  using namespace crumble;
  const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
  if (parsed.exitCode >= 0) return parsed.exitCode;
  const app::Options& options = parsed.options;

  if (options.command == app::Command::Notifications) return ListNotifications(options.saveDir, std::cout);

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  if (options.command == app::Command::Replay) {
    bool window = false;
#if defined(CRUMBLE_HAS_DESKTOP) && !defined(__EMSCRIPTEN__)
    window = !options.headless && HasDisplay() && desktop::DesktopRunner::DisplayAvailable();
#endif
    if (!options.headless && !window) std::cerr << "crumble: no display found; replaying headless\n";
    return app::RunReplayCommand(options, window, &gInterrupted, std::cout, std::cerr);
  }
  content::SoundBank::Prepare();  // the sounds are made while the rest is set up

  // What the game is set up with, played or simulated.
  content::SetupOptions setup;
  setup.dataDir = options.dataDir;
  setup.saveDir = options.saveDir;
  setup.seed = options.seed;
  setup.arena = options.arena;
  setup.nowUtc = options.now;
  setup.debug = options.debug;
  if (options.adFill) setup.adFill = app::FormatNumber(*options.adFill);
  if (options.adLatency) setup.adLatency = app::FormatNumber(*options.adLatency);

  if (options.command == app::Command::Simulate) {
#ifdef __EMSCRIPTEN__
    std::cerr
        << "crumble: simulate shares its rounds among worker processes, which a web page cannot start\n";
    return 2;
#else
    app::RouteLog(nullptr, options.verbose);  // the simulator keeps nothing, its log neither
    app::SimulationOptions sim;
    sim.setup = setup;  // the simulator sets its own seeds and keeps no store
    sim.rank = options.simulateRank;
    sim.rounds = options.rounds.value_or(1);
    sim.seed = options.seed;
    sim.jobs = options.simulateJobs;
    sim.interrupted = &gInterrupted;
    std::cout << "seed=" << options.seed << std::endl;
    app::Progress progress("simulate", "rounds", sim.rounds);
    sim.onProgress = [&progress](int finished) { progress.Update(finished); };
    const app::SimulationResult r = app::RunSimulation(sim, std::cerr);
    progress.Finish();
    if (!r.error.empty()) {
      std::cerr << "crumble: " << r.error << "\n";
      return r.exitCode;
    }
    std::printf("wins=%d losses=%d mean_seconds=%.2f\n", r.wins, r.losses, r.meanSeconds());
    return r.exitCode;
#endif
  }

  if (options.command == app::Command::Balance) {
#ifdef __EMSCRIPTEN__
    std::cerr << "crumble: balance plays its rounds in worker processes, which a web page cannot start\n";
    return 2;
#else
    app::RouteLog(nullptr, options.verbose);  // like the simulator it plays, it keeps nothing
    app::BalanceOptions balance;
    balance.arena = options.arena.empty() ? "hex" : options.arena;
    balance.simulation.setup = setup;
    balance.simulation.setup.arena = balance.arena;
    balance.simulation.seed = options.seed;
    balance.simulation.jobs = options.simulateJobs;
    balance.simulation.interrupted = &gInterrupted;
    balance.rounds = options.rounds.value_or(200);
    app::Progress progress("balance", "rounds", 5LL * balance.rounds);
    balance.onProgress = [&progress](std::int64_t finished, std::int64_t) { progress.Update(finished); };
    const app::BalanceReport report = app::RunBalance(balance, std::cerr);
    progress.Finish();
    if (report.exitCode != 0) {
      std::cerr << "crumble: " << report.error << "\n";
      return report.exitCode;
    }
    std::cout << app::BalanceTable(report) << std::flush;
    const std::filesystem::path svg =
        (options.balanceOut.empty() ? std::filesystem::path(".")
                                    : std::filesystem::path(options.balanceOut)) /
        "balance.svg";
    std::error_code madeDir;
    std::filesystem::create_directories(svg.parent_path(), madeDir);
    std::ofstream out(svg, std::ios::binary | std::ios::trunc);
    out << app::BalanceSvg(report);
    out.close();
    if (!out) {
      std::cerr << "crumble: cannot write " << svg.string() << "\n";
      return 2;
    }
    return 0;
#endif
  }

  bool headless = options.headless;
  bool autoplay = options.autoplay;
  std::optional<int> rounds = options.rounds;
  // A window when there is a display; else the game says so and plays three rounds headless.
  bool desktop = false;
#ifdef __EMSCRIPTEN__
  desktop = !headless && options.script.empty();  // the page is the display
#elif defined(CRUMBLE_HAS_DESKTOP)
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

  // A recorded run's clock starts at a moment the replay can start it at again.
  const bool recording = !options.record.empty();
  if (recording) {
    if (!app::CanWriteRecording(options.record)) {
      std::cerr << "crumble: cannot write the replay " << options.record << "\n";
      return 2;
    }
    if (setup.nowUtc.empty()) setup.nowUtc = app::ClockStartNow();
  }

  World world(options.seed);
  const World::Scope current(world);  // the front ends deliver presses and keys between frames
#ifdef CRUMBLE_HAS_DESKTOP
  if (desktop) AudioMixer::Install(world, AudioDrive::Device);  // the sound device pulls it; setup keeps it
#endif
#ifdef __EMSCRIPTEN__
  if (desktop) {
    setup.addressOpener = [] { return std::make_unique<desktop::web::PageAddressOpener>(); };
    setup.notificationPresenter = [] { return std::make_unique<desktop::web::PageNotifier>(); };
  }
#elif defined(CRUMBLE_HAS_DESKTOP)
  if (desktop) {
    setup.addressOpener = [] { return std::make_unique<XdgAddressOpener>(); };
    setup.notificationPresenter = [] { return std::make_unique<DesktopNotifier>("Crumble"); };
  }
#endif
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

#ifdef __EMSCRIPTEN__
  gPageWorld = &world;  // main's frame outlives the page's frames (see WebPage.h)
#endif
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
    pilot.pressWatch = options.autoplayWatch;
    // In a window somebody is watching: the end panel stays up long enough to be read.
    if (desktop && !options.benchmarkFrames) pilot.continueDelay = 2.5f;
    pilot.onRoundFinished = [&](const content::RoundResult& r) {
      std::cout << content::RoundLine(r) << std::endl;
      if (rounds && r.round >= *rounds) world.Quit();
    };
  }

  // Created after the autopilot, so that it reads the joystick after the autopilot has set it.
  app::ReplayRecorder* recorder =
      recording ? &app::StartRecording(world, options, setup, !desktop || autoplay, autoplay) : nullptr;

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
    // A player's window is remembered; a tool's pictures and benchmarks open as asked, every time.
    if (options.screenshot.empty() && !options.benchmarkFrames)
      d.placementFile = options.saveDir / "window.json";
    d.sizeGiven = options.sizeGiven;
    d.interrupted = &gInterrupted;
    if (!recorder) return FinishSaving(world, desktop::DesktopRunner().Run(world, d));
    app::RecordedPace pace;
    d.nextFrame = [&pace](double clockSeconds, int index, double& frameSeconds) {
      return pace.Next(clockSeconds, index, frameSeconds);
    };
    d.shutdownWorld = false;
    const int exitCode = desktop::DesktopRunner().Run(world, d);
    const bool saved = app::SaveRecording(*recorder, options.record, std::cerr);
    const int finished = FinishSaving(world, exitCode);
    world.Shutdown();
    return finished == 0 && !saved ? 1 : finished;
  }
#endif

  app::HeadlessRunner runner(world);
  app::RunLimits limits;
  limits.frames = options.frames;
  limits.interrupted = &gInterrupted;
  limits.script = script.get();
  bool saved = true;
  if (recorder)
    limits.afterLastFrame = [&] { saved = app::SaveRecording(*recorder, options.record, std::cerr); };
  const int exitCode = FinishSaving(world, runner.Run(limits));
  return exitCode == 0 && !saved ? 1 : exitCode;
}
