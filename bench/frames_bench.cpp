// The game's frame rate in a window against the yardstick of a bare floor (bench_reference_field: the
// same tiles, mesh and camera in one instanced draw), at the phone size 540x960 and at 1080x1920.
// Goals: the game at least 0.8 of the yardstick at both sizes, and 60 fps at 540x960 on two cores.
//
//   xvfb-run -a -s "-screen 0 1920x1920x24" build/<dir>/bench/bench_frames [--runs R] [--frames N]
//                                                       [--render-scale S]   (passed on to the game)
// For each size the game (`crumble --seed 1 --benchmark-frames N --size WxH` with a fresh save
// directory) and the yardstick (`--frames N --size WxH`) run one after the other R times (3 by default,
// N = 600), so a change in the machine's load falls on both alike. After the benchmark table it prints
// one line per size, the medians of the runs:
//   size=540x960 fps_game=<median> fps_reference=<median> fps_ratio=<game over reference>
// and, from one run of the game at 540x960 pinned with `taskset -c 0,1` (the smallest machine the game
// is built for), `fps_game_two_cores=<fps>`. Needs a display large enough for 1080x1920; without one
// the benchmarks report an error. About two minutes on an idle machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FreshDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int gRuns = 3;
long gFrames = 600;
std::string gRenderScale;  // passed on to the game when given (1: the scene at the window's own size)

struct SizeFigures {
  const char* size;
  double game = -1, reference = -1;
};
SizeFigures gSizes[] = {{"540x960"}, {"1080x1920"}};
double gTwoCores = -1;

using FreshDir = crumble::bench::FreshDir;

// Runs `args` (the program first, looked up on PATH when it has no slash) with its standard output on
// a pipe and its standard error discarded; the `fps=` it printed, or a negative number.
double RunForFps(std::vector<std::string> args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    return -1;
  }
  std::string seen;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  const std::size_t at = seen.find("fps=");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return -1;
  return std::strtod(seen.c_str() + at + 4, nullptr);
}

std::vector<std::string> GameArgs(const fs::path& saveDir, const char* size) {
  std::vector<std::string> args = {CRUMBLE_BINARY_DIR "/crumble",
                                   "--seed",
                                   "1",
                                   "--benchmark-frames",
                                   std::to_string(gFrames),
                                   "--size",
                                   size,
                                   "--save-dir",
                                   saveDir.string()};
  if (!gRenderScale.empty()) args.insert(args.end(), {"--render-scale", gRenderScale});
  return args;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool HaveDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1920x1920x24\"");
  return false;
}

void BM_Frames(benchmark::State& state, SizeFigures* figures) {
  if (!HaveDisplay(state)) return;
  for (auto _ : state) {
    std::vector<double> game, reference;
    for (int run = 0; run < gRuns; ++run) {
      FreshDir save("crumble-frames");
      game.push_back(RunForFps(GameArgs(save.path, figures->size)));
      reference.push_back(RunForFps({CRUMBLE_BENCH_DIR "/bench_reference_field", "--frames",
                                     std::to_string(gFrames), "--size", figures->size}));
      if (game.back() <= 0 || reference.back() <= 0) {
        state.SkipWithError(game.back() <= 0 ? "crumble printed no fps= (built? a window?)"
                                             : "bench_reference_field printed no fps=");
        return;
      }
    }
    figures->game = Median(game);
    figures->reference = Median(reference);
    state.counters["fps_game"] = figures->game;
    state.counters["fps_reference"] = figures->reference;
    state.counters["fps_ratio"] = figures->game / figures->reference;
  }
}

void BM_FramesTwoCores(benchmark::State& state) {
  if (!HaveDisplay(state)) return;
  for (auto _ : state) {
    FreshDir save("crumble-frames");
    std::vector<std::string> args = GameArgs(save.path, "540x960");
    args.insert(args.begin(), {"taskset", "-c", "0,1"});
    gTwoCores = RunForFps(args);
    if (gTwoCores <= 0) {
      state.SkipWithError("the pinned game printed no fps= (is taskset installed?)");
      return;
    }
    state.counters["fps_game"] = gTwoCores;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      gRuns = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      gFrames = std::max(1L, std::atol(argv[++i]));
    } else if (std::strcmp(argv[i], "--render-scale") == 0 && i + 1 < argc) {
      gRenderScale = argv[++i];
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  for (SizeFigures& s : gSizes)
    benchmark::RegisterBenchmark((std::string("BM_Frames/") + s.size).c_str(), BM_Frames, &s)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BM_FramesTwoCores/540x960", BM_FramesTwoCores)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only what was measured (a --benchmark_filter may leave one out).
  for (const SizeFigures& s : gSizes)
    if (s.game > 0 && s.reference > 0)
      std::printf("size=%s fps_game=%.1f fps_reference=%.1f fps_ratio=%.3f\n", s.size, s.game, s.reference,
                  s.game / s.reference);
  if (gTwoCores > 0) std::printf("fps_game_two_cores=%.1f\n", gTwoCores);
  return 0;
}
