// crumble: the game's program. Parses the command line, sets the game up, then runs it headless
// or in a window.
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Balance.h"
#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/LogFile.h"
#include "app/Progress.h"
#include "app/Replay.h"
#include "app/ReplayCommand.h"
#include "app/RunPlan.h"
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

#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiQuery.h"
#endif
#ifdef CRUMBLE_HAS_DESKTOP
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/MessageScreen.h"
#include "platform/desktop/WebPage.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/DesktopNotifier.h"
#endif

namespace {
#if defined(CRUMBLE_HAS_DESKTOP) && !defined(__EMSCRIPTEN__)
// What stops a game that was to open a window shows in a window too: a player who started it from
// an icon sees why it did not open (the line on standard error stays, for a terminal and for tools).
void SayOnScreen(const crumble::app::Options& options, const std::string& error) {
  crumble::desktop::MessageScreenOptions screen;
  screen.heading = "Crumble cannot start";
  screen.message = error;
  if (!screen.message.empty()) screen.message[0] = static_cast<char>(std::toupper(screen.message[0]));
  screen.width = options.width;
  screen.height = options.height;
  screen.screenshotPath = options.screenshot;
  if (options.quitAfter) screen.quitAfterSeconds = *options.quitAfter;
  (void)crumble::desktop::ShowMessageScreen(screen);
}
#endif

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

// Whether a window can be shown: asked only when one is wanted (it starts the video system to look,
// and leaves it started for the window).
bool DisplayFound() {
#ifdef __EMSCRIPTEN__
  return true;  // the page is the display
#elif defined(CRUMBLE_HAS_DESKTOP)
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return ((display && *display) || (wayland && *wayland)) &&
         crumble::desktop::DesktopRunner::DisplayAvailable();
#else
  return false;
#endif
}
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
// "paused" answers ok while the application is paused (the tab hidden); "seconds" the game time
// since start; "stick" answers "ok <x> <y>" (the joystick's values) while a pointer holds the shown
// joystick; "notifications" the pending series, one line each as `crumble notifications` lists it.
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
  if (text == "seconds")
    return (gProbeAnswer = "ok " + app::FormatNumber(gPageWorld->time().timeAsDouble())).c_str();
  if (text == "stick") {
    std::vector<FloatingJoystick*> sticks;
    gPageWorld->FindObjectsOfType(sticks);
    for (const FloatingJoystick* stick : sticks)
      if (stick->visible())
        return (gProbeAnswer = "ok " + app::FormatNumber(stick->Horizontal()) + " " +
                               app::FormatNumber(stick->Vertical()))
            .c_str();
    return (gProbeAnswer = "fail no joystick is held").c_str();
  }
  if (text == "notifications") {
    const auto* scheduler =
        dynamic_cast<const SqliteNotificationScheduler*>(gPageWorld->Service<NotificationScheduler>());
    if (!scheduler) return (gProbeAnswer = "fail no notification scheduler").c_str();
    gProbeAnswer = "ok";
    for (const PendingNotification& p : scheduler->Pending())
      gProbeAnswer += "\ndue=" + p.dueUtc + " icon=" + p.smallIcon + " title=" + p.title + " body=" + p.body;
    return gProbeAnswer.c_str();
  }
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

namespace {

using namespace crumble;

// What the game is set up with, played or simulated.
content::SetupOptions SetupOf(const app::Options& options) {
  content::SetupOptions setup;
  setup.dataDir = options.dataDir;
  setup.saveDir = options.saveDir;
  setup.seed = options.seed;
  setup.arena = options.arena;
  setup.nowUtc = options.now;
  setup.debug = options.debug;
  if (options.adFill) setup.adFill = app::FormatNumber(*options.adFill);
  if (options.adLatency) setup.adLatency = app::FormatNumber(*options.adLatency);
  return setup;
}

#ifndef __EMSCRIPTEN__
int Simulate(const app::Options& options) {
  app::RouteLog(nullptr, options.verbose);  // the simulator keeps nothing, its log neither
  app::SimulationOptions sim;
  sim.setup = SetupOf(options);  // the simulator sets its own seeds and keeps no store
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
}

int Balance(const app::Options& options) {
  app::RouteLog(nullptr, options.verbose);  // like the simulator it plays, it keeps nothing
  app::BalanceOptions balance;
  balance.arena = options.arena.empty() ? "hex" : options.arena;
  balance.simulation.setup = SetupOf(options);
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
      (options.balanceOut.empty() ? std::filesystem::path(".") : std::filesystem::path(options.balanceOut)) /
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
}
#endif

// The script's steps, or nothing with the reason on standard error.
std::optional<app::ParsedScript> ReadScript(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "crumble: cannot read the script " << file << "\n";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  app::ParsedScript parsed = app::ParseScript(text.str());
  if (!parsed.ok()) {
    std::cerr << file << ": " << parsed.error << "\n";
    return std::nullopt;
  }
  return parsed;
}

// The outside services a window's game reaches: the system's browser and notifications (the page's
// in the browser).
void UseTheDesktopsServices(content::SetupOptions& setup) {
#ifdef __EMSCRIPTEN__
  setup.addressOpener = [] { return std::make_unique<desktop::web::PageAddressOpener>(); };
  setup.notificationPresenter = [] { return std::make_unique<desktop::web::PageNotifier>(); };
#elif defined(CRUMBLE_HAS_DESKTOP)
  setup.addressOpener = [] { return std::make_unique<XdgAddressOpener>(); };
  setup.notificationPresenter = [] { return std::make_unique<DesktopNotifier>("Crumble"); };
#else
  (void)setup;
#endif
}

// The autopilot plays as a person would, through the menu, the joystick and the end panel, and
// prints one line per finished round.
void AddAutopilot(World& world, const app::Options& options, const app::RunPlan& plan) {
  std::cout << "seed=" << options.seed << std::endl;  // any run can be played again with --seed
  auto& pilot = world.CreateObject("Autopilot").AddComponent<content::Autopilot>();
  world.DontDestroyOnLoad(pilot.gameObject());
  pilot.hexMask = 1u << content::kHexLayer;
  pilot.pressTripling = options.autoplayX3;
  pilot.pressWatch = options.autoplayWatch;
  if (plan.endPanelLingers) pilot.continueDelay = 2.5f;
  pilot.onRoundFinished = [&world, rounds = plan.rounds](const content::RoundResult& r) {
    std::cout << content::RoundLine(r) << std::endl;
    if (rounds && r.round >= *rounds) world.Quit();
  };
}

#ifdef CRUMBLE_HAS_DESKTOP
int RunInWindow(World& world, const app::Options& options, const app::RunPlan& plan,
                app::ReplayRecorder* recorder) {
  desktop::DesktopOptions d;
  d.width = options.width;
  d.height = options.height;
  d.screenshotPath = options.screenshot;
  if (options.quitAfter) d.quitAfterSeconds = *options.quitAfter;
  if (options.benchmarkFrames) d.benchmarkFrames = static_cast<long>(*options.benchmarkFrames);
  if (options.frames) d.frames = static_cast<long>(*options.frames);
  d.firstScene = content::kFirstScene;
  if (plan.rememberWindow) d.placementFile = options.saveDir / "window.json";
  d.sizeGiven = options.sizeGiven;
  d.renderScale = options.renderScale;
  d.interrupted = &gInterrupted;
#ifdef __EMSCRIPTEN__
  d.fontCacheFile = "/crumble/label-font.atlas";  // baked while the page was built (cmake/Web.cmake)
  d.version = CRUMBLE_WEB_FONT_VERSION;
#else
  d.fontCacheFile = app::DefaultCacheDir() / "label-font.atlas";
  d.version = app::ProgramVersion();
#endif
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

int RunHeadless(World& world, const app::Options& options, app::ScriptDriver* script,
                app::ReplayRecorder* recorder) {
  app::HeadlessRunner runner(world);
  app::RunLimits limits;
  limits.frames = options.frames;
  limits.interrupted = &gInterrupted;
  limits.script = script;
  bool saved = true;
  if (recorder)
    limits.afterLastFrame = [&] { saved = app::SaveRecording(*recorder, options.record, std::cerr); };
  const int exitCode = FinishSaving(world, runner.Run(limits));
  return exitCode == 0 && !saved ? 1 : exitCode;
}

// The game itself, in a window or headless, as the plan says.
int Play(const app::Options& options, const app::RunPlan& plan) {
  const bool window = plan.mode == app::RunMode::Window;
  if (plan.noDisplay) std::cerr << "crumble: no display found; playing three rounds headless\n";
  std::optional<app::ParsedScript> parsedScript;
  if (!options.script.empty() && !(parsedScript = ReadScript(options.script))) return 2;

  // The log file outlives the World, which logs as it shuts down; the routing ends before the file.
  std::unique_ptr<app::LogFile> logFile;
  struct RoutingEnd {
    ~RoutingEnd() { SetLogSink(nullptr); }
  } routingEnd;

  content::SetupOptions setup = SetupOf(options);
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
  if (window) AudioMixer::Install(world, AudioDrive::Device);  // the sound device pulls it; setup keeps it
#endif
  if (window) UseTheDesktopsServices(setup);
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) {
    std::cerr << "crumble: " << ready.error << "\n";
#if defined(CRUMBLE_HAS_DESKTOP) && !defined(__EMSCRIPTEN__)
    if (window) SayOnScreen(options, ready.error);
#endif
    return ready.exitCode;
  }
#ifdef __EMSCRIPTEN__
  desktop::web::MarkStart("setup");
#endif
  logFile = std::make_unique<app::LogFile>(options.saveDir / "crumble.log");
  app::RouteLog(logFile.get(), options.verbose);

  if (auto* network = world.Service<SimulatedAdNetwork>(); network && plan.adsPlayToEnd)
    network->SetAutoPlay(AdAutoPlay::WatchToEnd);
  // Nothing in the program reads the play log or the ad network's record of requests: over
  // thousands of rounds in one process they would only grow.
  if (AudioMixer* mixer = AudioMixer::Find(world)) mixer->recording = false;
  if (auto* network = world.Service<SimulatedAdNetwork>()) network->StopRecordingRequests();

#ifdef __EMSCRIPTEN__
  gPageWorld = &world;  // main's frame outlives the page's frames (see WebPage.h)
#endif
  std::unique_ptr<app::ScriptDriver> script;
  if (parsedScript) {
    script = std::make_unique<app::ScriptDriver>(world, std::move(parsedScript->steps), std::cout, std::cerr);
    script->startInScene = content::kGameScene;
  }
  if (plan.autoplay) AddAutopilot(world, options, plan);
  // Created after the autopilot, so that it reads the joystick after the autopilot has set it.
  app::ReplayRecorder* recorder =
      recording ? &app::StartRecording(world, options, setup, plan.adsPlayToEnd, plan.autoplay) : nullptr;
#ifdef CRUMBLE_HAS_DESKTOP
  if (window) return RunInWindow(world, options, plan, recorder);
#endif
  return RunHeadless(world, options, script.get(), recorder);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace crumble;
#ifdef __EMSCRIPTEN__
  desktop::web::MarkStart("main");
#endif
  const app::ParseResult parsed = app::ParseCommandLine(argc, argv);
  if (parsed.exitCode >= 0) return parsed.exitCode;
  const app::Options& options = parsed.options;
  if (options.command == app::Command::Notifications) return ListNotifications(options.saveDir, std::cout);

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  // The sounds are made on threads of their own while the rest (the window included) is set up; a
  // replay sets its own game up, and the simulator and the balance report make none.
  if (options.command == app::Command::Play) content::SoundBank::Prepare();
  const app::RunPlan plan = app::PlanRun(options, DisplayFound);
  switch (plan.mode) {
    case app::RunMode::Notifications:
      return ListNotifications(options.saveDir, std::cout);
    case app::RunMode::Replay:
      if (plan.noDisplay) std::cerr << "crumble: no display found; replaying headless\n";
      return app::RunReplayCommand(options, plan.replayInWindow, &gInterrupted, std::cout, std::cerr);
    case app::RunMode::Simulate:
    case app::RunMode::Balance:
#ifdef __EMSCRIPTEN__
      std::cerr << "crumble: "
                << (plan.mode == app::RunMode::Simulate ? "simulate shares its rounds among"
                                                        : "balance plays its rounds in")
                << " worker processes, which a web page cannot start\n";
      return 2;
#else
      return plan.mode == app::RunMode::Simulate ? Simulate(options) : Balance(options);
#endif
    case app::RunMode::Window:
    case app::RunMode::Headless:
      break;
  }
  return Play(options, plan);
}
