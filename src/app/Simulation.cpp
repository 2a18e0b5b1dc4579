#include "app/Simulation.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "app/Autopilot.h"
#include "app/HeadlessRunner.h"
#include "content/GameScene.h"
#include "content/GameSetup.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/LocalAnalyticsServices.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace crumble::app {
namespace {

// Sets up the game for a simulation (no save directory: the simulator keeps nothing).
content::SetupResult SetUp(World& world, const SimulationOptions& options) {
  content::SetupOptions setup = options.setup;
  setup.seed = options.seed;
  setup.saveDir.clear();
  setup.sounds = false;  // nobody hears them
  // Before anything is made, so that the listener hears of every collider.
  if (options.physicsListener) Physics::Of(world).core().SetListener(options.physicsListener);
  const content::SetupResult ready = content::SetUpGame(world, setup);
  if (ready.exitCode != 0) return ready;
  world.SetDrawn(false);  // headless, and nobody looks
  // Nobody closes an ad by hand, and nothing reads the ad requests, the analytics lines or the play
  // log back: over thousands of rounds they would only grow.
  if (auto* network = world.Service<SimulatedAdNetwork>()) {
    network->SetAutoPlay(AdAutoPlay::WatchToEnd);
    network->StopRecordingRequests();
  }
  if (auto* sink = world.Service<JsonlSink>()) sink->StopKeepingLines();
  if (AudioMixer* mixer = AudioMixer::Find(world)) mixer->recording = false;
  return ready;
}

// The set-up game plays `rounds` rounds; `finished` hears of each.
SimulationResult PlayRounds(World& world, const SimulationOptions& options, int rounds,
                            const std::function<void(const RoundSample&)>& finished) {
  SimulationResult result;
  auto* prefs = world.Service<PrefsStore>();
  prefs->SetInt("Rank", options.rank);
  auto& pilot = world.CreateObject("Autopilot").AddComponent<content::Autopilot>();
  world.DontDestroyOnLoad(pilot.gameObject());
  pilot.hexMask = 1u << content::kHexLayer;
  pilot.onRoundFinished = [&](const content::RoundResult& r) {
    (r.win ? result.wins : result.losses)++;
    result.playSeconds += r.seconds;
    const RoundSample sample{static_cast<float>(r.seconds), r.win,
                             static_cast<std::uint8_t>(r.win ? 1 : std::clamp(1 + r.botsLeft, 1, 255))};
    result.samples.push_back(sample);
    if (finished) finished(sample);
    prefs->SetInt("Rank", options.rank);  // the band stays put
    if (r.round >= rounds) world.Quit();
  };
  HeadlessRunner runner(world);
  RunLimits limits;
  limits.interrupted = options.interrupted;
  result.exitCode = runner.Run(limits);
  return result;
}

// What a worker sends back through its pipe: a RoundMessage for each round as it finishes, then
// one WorkerReport.
struct RoundMessage {
  char kind;  // 'r'
  RoundSample sample;
};
struct WorkerReport {
  char kind;  // 'e'
  int exitCode;
  int wins;
  int losses;
  double playSeconds;
  char error[256];
};

// Moves all `size` bytes at `p` through `step` (a read or a write of the pipe), going on after an
// interruption or a short transfer; false when the pipe ends or fails first.
template <class Byte, class Step>
bool Whole(Byte* p, std::size_t size, Step step) {
  while (size > 0) {
    const ssize_t n = step(p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  return Whole(static_cast<const char*>(data), size,
               [fd](const char* p, std::size_t n) { return ::write(fd, p, n); });
}

bool ReadAll(int fd, void* data, std::size_t size) {
  return Whole(static_cast<char*>(data), size, [fd](char* p, std::size_t n) { return ::read(fd, p, n); });
}

struct Worker {
  pid_t pid = -1;
  int report = -1;           // the read end of its pipe
  std::FILE* log = nullptr;  // its standard error, read back after the run
  std::vector<RoundSample> samples;
  WorkerReport end{};
  bool reported = false;
  bool open = true;  // its pipe has not ended yet
};

// Reads one message of the worker's pipe; false when the pipe ended or broke instead.
bool ReadMessage(Worker& w) {
  char kind = 0;
  if (!ReadAll(w.report, &kind, 1)) return false;
  if (kind == 'r') {
    RoundMessage m{};
    if (!ReadAll(w.report, reinterpret_cast<char*>(&m) + 1, sizeof m - 1)) return false;
    w.samples.push_back(m.sample);
    return true;
  }
  if (kind != 'e' || !ReadAll(w.report, reinterpret_cast<char*>(&w.end) + 1, sizeof w.end - 1)) return false;
  w.reported = true;
  return false;  // nothing follows the report
}

}  // namespace

std::uint64_t WorkerSeed(std::uint64_t seed, int worker) noexcept {
  if (worker == 0) return seed;
  // SplitMix64 over the seed and the worker's number: neighbouring workers get unrelated streams.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(worker);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

SimulationResult RunSimulation(const SimulationOptions& options, std::ostream& log) {
  SimulationResult total;
  // The game is set up once, before the workers part: they share what it made (the checked data,
  // the synthesised sounds) until they change it.
  World world(options.seed);
  if (const content::SetupResult ready = SetUp(world, options); ready.exitCode != 0) {
    total.exitCode = ready.exitCode;
    total.error = ready.error;
    return total;
  }
  const int jobs = std::clamp(options.jobs, 1, std::max(1, options.rounds));
  if (jobs == 1) {
    int finished = 0;
    SimulationResult alone = PlayRounds(world, options, options.rounds, [&](const RoundSample&) {
      if (options.onProgress) options.onProgress(++finished);
    });
    if (options.interrupted && *options.interrupted) {
      alone.exitCode = kInterruptedExitCode;
      alone.error = "interrupted";
    }
    return alone;
  }

  // No sound is made (SetUp), so no thread of the synthesis is running, which a fork would not copy.
  std::fflush(nullptr);  // nothing buffered is written twice
  std::vector<Worker> workers;
  for (int k = 0; k < jobs; ++k) {
    const int share = options.rounds / jobs + (k < options.rounds % jobs ? 1 : 0);
    int fds[2];
    std::FILE* workerLog = std::tmpfile();
    if (!workerLog || ::pipe(fds) != 0) {
      if (workerLog) std::fclose(workerLog);
      total.exitCode = 1;
      total.error = std::string("cannot start a simulation worker: ") + std::strerror(errno);
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::dup2(::fileno(workerLog), STDERR_FILENO);
      if (k > 0) world.random().Seed(WorkerSeed(options.seed, k));
      const int out = fds[1];
      const SimulationResult r = PlayRounds(world, options, share, [out](const RoundSample& sample) {
        const RoundMessage m{'r', sample};
        (void)WriteAll(out, &m, sizeof m);
      });
      WorkerReport report{'e', r.exitCode, r.wins, r.losses, r.playSeconds, {}};
      std::snprintf(report.error, sizeof report.error, "%s", r.error.c_str());
      std::fflush(nullptr);
      _exit(WriteAll(fds[1], &report, sizeof report) ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      std::fclose(workerLog);
      total.exitCode = 1;
      total.error = std::string("cannot start a simulation worker: ") + std::strerror(errno);
      break;
    }
    workers.push_back({pid, fds[0], workerLog});
  }

  // Ctrl-C reaches the parent (a terminal's interrupt may reach the workers too, a kill does not):
  // the workers are told to stop and the run ends as interrupted.
  bool stopping = false;
  const auto interrupted = [&] { return options.interrupted && *options.interrupted; };
  const auto stopWorkers = [&] {
    if (stopping || !interrupted()) return;
    stopping = true;
    for (const Worker& other : workers) ::kill(other.pid, SIGTERM);
  };
  // The workers' messages are read as they come, so the rounds finished can be told as they finish;
  // the wait is a tenth of a second at a time, so an interrupt is seen at once.
  int finished = 0;
  for (;;) {
    stopWorkers();
    std::vector<pollfd> fds;
    for (const Worker& w : workers)
      if (w.open) fds.push_back({w.report, POLLIN, 0});
    if (fds.empty()) break;
    const int ready = ::poll(fds.data(), fds.size(), 100);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;
    for (Worker& w : workers) {
      if (!w.open) continue;
      const auto it =
          std::find_if(fds.begin(), fds.end(), [&w](const pollfd& p) { return p.fd == w.report; });
      if (it == fds.end() || it->revents == 0) continue;
      const std::size_t before = w.samples.size();
      if (!ReadMessage(w)) w.open = false;
      if (w.samples.size() > before && options.onProgress) options.onProgress(++finished);
    }
  }
  stopWorkers();

  for (Worker& w : workers) {
    const WorkerReport& report = w.end;
    const bool reported = w.reported;
    ::close(w.report);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::rewind(w.log);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, w.log)) > 0;)
      log.write(buffer, static_cast<std::streamsize>(n));
    std::fclose(w.log);
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (total.exitCode == 0) {
        total.exitCode = 1;
        total.error = "a simulation worker stopped before reporting";
      }
      continue;
    }
    if (report.exitCode != 0 && total.exitCode == 0) {
      total.exitCode = report.exitCode;
      total.error = report.error;
    }
    total.wins += report.wins;
    total.losses += report.losses;
    total.playSeconds += report.playSeconds;
    total.samples.insert(total.samples.end(), w.samples.begin(), w.samples.end());
  }
  log.flush();
  if (interrupted()) {
    total.exitCode = kInterruptedExitCode;
    total.error = "interrupted";
  }
  return total;
}

}  // namespace crumble::app
