// Start-up and memory of the real program: the time from launching crumble to its first menu frame,
// and its resident memory while it plays rounds. The built binary is started as a player would start
// it (posix_spawn, a fresh save directory each time), so loading, data checks and the first scene
// all count.
//
//   build/default/bench/bench_startup [--launches N] [--desktop]
// Prints `startup_ms=<median of N launches on a save> rss_mb=<peak resident MiB over two autoplayed
// rounds>` after the benchmark table (which adds the slowest launch and the very first launch, which
// creates the save's files). Headless goal: startup_ms at most 300.
//
// startup_ms stops when a script step run on the first frame that shows the start button has printed
// its line, so it includes one script step and the pipe, not the quit that follows.
// --desktop is the hook for the window front end (goals: 500 ms under Xvfb, 100 MB resident): the same
// figures for `crumble --frames 2` with a display (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreshDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool gDesktop = false;
int gLaunches = 10;
double gStartupMs = 0;
double gRssMb = 0;

using FreshDir = crumble::bench::FreshDir;

// Starts crumble; its standard output goes to `stdoutFd` (-1: /dev/null). Returns the pid or -1.
pid_t Start(std::vector<std::string> args, int stdoutFd) {
  args.insert(args.begin(), CRUMBLE_BINARY_DIR "/crumble");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

// One launch to the first menu frame, in milliseconds; negative when the menu did not show. Headless,
// a script waits for the frame that shows the start button and prints a line there; the clock stops
// when that line arrives (the quit and its writes come after, untimed).
double LaunchToMenuMs(const fs::path& saveDir) {
  std::vector<std::string> args = {"--save-dir", saveDir.string()};
  if (gDesktop) {
    args.insert(args.end(), {"--frames", "2"});
  } else {
    const fs::path script = saveDir / "menu.script";
    std::ofstream(script) << "wait 0.02\nexpect-visible startButton\npref Money\nquit\n";
    args.insert(args.end(), {"--headless", "--script", script.string()});
  }
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = Start(args, out[1]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return -1;
  }
  std::string seen;
  double ms = -1;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(n));
    if (ms < 0 && seen.find("pref Money=") != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  ::close(out[0]);
  const double exitMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  if (Wait(pid) != 0) return -1;
  return gDesktop ? exitMs : ms;  // the desktop run has no script: to its exit after two frames
}

// Peak resident MiB of crumble over two autoplayed rounds, sampled every 5 ms.
double PeakRoundRssMb() {
  FreshDir save("crumble-startup");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> args = {"--autoplay", "--rounds", "2", "--save-dir", save.path.string()};
  if (!gDesktop) args.insert(args.begin(), "--headless");
  const pid_t pid = Start(args, out[1]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return -1;
  }
  double peak = 0;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      char buffer[512];
      if (::read(out[0], buffer, sizeof buffer) <= 0) break;  // the program has closed its output
    }
    peak = std::max(peak, ResidentMb(pid));
  }
  ::close(out[0]);
  return Wait(pid) == 0 ? peak : -1;
}

// The first launch on an empty save creates its files (several fsyncs); the launches timed after it
// are a returning player's.
void BM_LaunchToFirstMenuFrame(benchmark::State& state) {
  FreshDir save("crumble-startup");
  const double firstMs = LaunchToMenuMs(save.path);
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = LaunchToMenuMs(save.path);
    if (ms < 0) {
      state.SkipWithError("crumble did not reach its menu (is it built? does the script step still exist?)");
      return;
    }
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::sort(times.begin(), times.end());
  gStartupMs = times[times.size() / 2];
  state.counters["startup_ms_median"] = gStartupMs;
  state.counters["startup_ms_max"] = times.back();
  state.counters["first_launch_ms"] = firstMs;
}

void BM_ResidentDuringRounds(benchmark::State& state) {
  for (auto _ : state) {
    gRssMb = PeakRoundRssMb();
    if (gRssMb < 0) {
      state.SkipWithError("the autoplayed rounds did not finish");
      return;
    }
  }
  state.counters["rss_mb"] = gRssMb;
}

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--desktop") == 0) {
      gDesktop = true;
    } else if (std::strcmp(argv[i], "--launches") == 0 && i + 1 < argc) {
      gLaunches = std::max(1, std::atoi(argv[++i]));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::RegisterBenchmark("BM_LaunchToFirstMenuFrame", BM_LaunchToFirstMenuFrame)
      ->Iterations(gLaunches)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ResidentDuringRounds", BM_ResidentDuringRounds)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("startup_ms=%.1f rss_mb=%.1f\n", gStartupMs, gRssMb);
  return 0;
}
