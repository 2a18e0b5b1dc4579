// Desktop start-up and memory of the real program: the time from launching crumble in a window to
// its first menu frame on screen, and its resident memory while it draws an autoplayed round.
// Goals: at most 200 ms to the first frame under Xvfb (the median of ten launches), at most 1.1 times
// the resident memory of a do-nothing window (bench_minimal_gl) during a round.
//
//   xvfb-run -a build/<dir>/bench/bench_desktop_startup [--launches N] [--round-frames F]
// Prints `startup_ms=<median of N launches>`, `minimal_gl_startup_ms=<the same for bench_minimal_gl,
// the floor the display and GL driver set>`, `rss_mb=<peak resident MiB>` and
// `rss_ratio_vs_minimal_gl=<that over the peak of bench_minimal_gl>` on their own lines after the
// benchmark table, then the two floors themselves: `minimal_gl_rss_mb=` (the do-nothing window) and
// `one_shader_gl_rss_mb=` (bench_minimal_gl --one-shader: the same window drawing one textured
// triangle with one shader program), and `rss_ratio_vs_one_shader_gl=`, the game over the second.
// Needs a display; without one the benchmarks report an error. Goal for the ratio: at most 1.1 (the
// software GL driver alone takes most of a window program's memory). On a software driver the
// first shader drawn brings its compiler in; what the game holds beyond that is the second ratio.
//
// The clock runs from posix_spawn to the moment the desktop runner's one start-up line ("first
// frame after <ms> ms", asked for with CRUMBLE_REPORT_STARTUP=1, written after the first swap)
// arrives on the pipe: loading, data checks, the window, the GL and font set-up and the first scene
// all count; the quit that follows does not. The save directory is made by one untimed launch first,
// so the timed ones are a returning player's. Memory: `--benchmark-frames F` draws an autoplayed
// round unthrottled; VmHWM (the peak resident set the kernel saw) and VmRSS are read from
// /proc/<pid>/status every 5 ms while it runs, and the highest VmHWM is reported.
//
// Where it goes: each time a program's resident set has grown by a quarter MiB since the last look,
// its /proc/<pid>/smaps is read again, so the last reading is the set at (within a quarter MiB of)
// its peak. `rss_breakdown_mb <program> ...` then sums that set's pages by what maps them: `heap`
// (malloc's main heap), `anonymous` (other unnamed memory: large allocations, thread stacks, the
// driver's own mappings), `llvm` (the software driver's compiler library), `gl_driver` (the GL
// libraries and the driver), `program` (the executable itself), `libraries` (every other shared
// library) and `files` (other mapped files and shared memory); `rss_over_one_shader_mb` is the
// game's less the one-shader window's, part by part. The same reading, at the same moment, for
// all three programs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FreshDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int gLaunches = 10;
int gRoundFrames = 1200;  // 20 s of an autoplayed round at 1/60 s a frame
double gStartupMs = -1;
double gMinimalStartupMs = -1;
double gRssMb = -1;
double gMinimalRssMb = -1;
double gOneShaderRssMb = -1;

// A resident set by what maps its pages, in MiB, in the order kParts names them.
constexpr std::array<const char*, 7> kParts = {"heap",    "anonymous", "llvm", "gl_driver",
                                               "program", "libraries", "files"};
using Breakdown = std::array<double, kParts.size()>;
Breakdown gRssParts{}, gMinimalRssParts{}, gOneShaderRssParts{};
constexpr int kMinimalFrames = 300;

constexpr const char* kFirstFrameLine = "desktop: first frame after ";
constexpr const char* kMinimalFirstFrameLine = "minimal: first frame";

using FreshDir = crumble::bench::FreshDir;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// A running crumble whose standard error is `err` (non-blocking); standard output is discarded.
struct Child {
  pid_t pid = -1;
  int err = -1;
};

Child Start(std::vector<std::string> args, const char* program = CRUMBLE_BINARY_DIR "/crumble") {
  Child child;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return child;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "CRUMBLE_REPORT_STARTUP=", 23) != 0) envStrings.emplace_back(*e);
  envStrings.emplace_back("CRUMBLE_REPORT_STARTUP=1");
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  const int failed = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (failed != 0) {
    ::close(pipeFds[0]);
    child.pid = -1;
    return child;
  }
  child.err = pipeFds[0];
  return child;
}

int Wait(Child& child) {
  if (child.err >= 0) ::close(child.err);
  child.err = -1;
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Peak and current resident MiB of `pid`; false once the process has gone.
bool Resident(pid_t pid, double& hwmMb, double& rssMb) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return false;
  std::string line;
  bool any = false;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      hwmMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
      any = true;
    } else if (line.rfind("VmRSS:", 0) == 0) {
      rssMb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
  }
  return any;
}

// One launch to the first frame on screen, in milliseconds (the moment `line` arrives); negative when
// it never showed.
double LaunchToLineMs(Child child, const char* line, std::chrono::steady_clock::time_point begin) {
  if (child.pid < 0) return -1;
  std::string seen;
  double ms = -1;
  char buffer[512];
  for (ssize_t n; (n = ::read(child.err, buffer, sizeof buffer)) > 0;) {
    seen.append(buffer, static_cast<std::size_t>(n));
    if (ms < 0 && seen.find(line) != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  return Wait(child) == 0 ? ms : -1;
}

double LaunchToFirstFrameMs(const fs::path& saveDir) {
  const auto begin = std::chrono::steady_clock::now();
  return LaunchToLineMs(Start({"--save-dir", saveDir.string(), "--frames", "2"}), kFirstFrameLine, begin);
}

double MinimalLaunchToFirstFrameMs() {
  const auto begin = std::chrono::steady_clock::now();
  return LaunchToLineMs(Start({"2"}, CRUMBLE_BENCH_DIR "/bench_minimal_gl"), kMinimalFirstFrameLine, begin);
}

// The median of `launches` launches to the first frame, and its spread into `state`'s counters;
// negative when one showed none.
template <class Launch>
double MedianLaunchMs(benchmark::State& state, Launch launch) {
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = launch();
    if (ms < 0) return -1;
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  state.counters["startup_ms_median"] = median;
  state.counters["startup_ms_min"] = times.front();
  state.counters["startup_ms_max"] = times.back();
  return median;
}

void BM_DesktopLaunchToFirstFrame(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  FreshDir save("crumble-desktop-startup");
  const double firstMs = LaunchToFirstFrameMs(save.path);  // creates the save's files
  const double median = MedianLaunchMs(state, [&save] { return LaunchToFirstFrameMs(save.path); });
  if (median < 0) {
    state.SkipWithError("crumble showed no first frame (built? a window? CRUMBLE_REPORT_STARTUP kept?)");
    return;
  }
  gStartupMs = median;
  state.counters["first_launch_ms"] = firstMs;
}

// The floor under the game's figure: the do-nothing window program's launch to its first frame (the
// display connection, the GL driver and its context, one clear and swap).
void BM_MinimalGlLaunchToFirstFrame(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  const double median = MedianLaunchMs(state, MinimalLaunchToFirstFrameMs);
  if (median < 0) {
    state.SkipWithError("bench_minimal_gl found no window or GL context");
    return;
  }
  gMinimalStartupMs = median;
}

// Which part of a Breakdown a mapping's pages count to, from its smaps header's name (empty for
// unnamed memory) and the program's own executable.
std::size_t PartOf(const std::string& name, const std::string& executable) {
  enum : std::size_t { kHeap, kAnonymous, kLlvm, kGlDriver, kProgram, kLibraries, kFiles };
  if (name == "[heap]") return kHeap;
  if (name.empty() || name[0] == '[') return kAnonymous;  // also [stack], [vdso] and the like
  if (name == executable) return kProgram;
  const std::string file = fs::path(name).filename().string();
  if (file.rfind("libLLVM", 0) == 0) return kLlvm;
  if (file.find("_dri.so") != std::string::npos || file.rfind("libGL", 0) == 0 ||
      file.rfind("libglapi", 0) == 0 || file.rfind("libgallium", 0) == 0 || file.rfind("libEGL", 0) == 0 ||
      file.rfind("libepoxy", 0) == 0 || file.rfind("libdrm", 0) == 0)
    return kGlDriver;
  if (file.find(".so") != std::string::npos) return kLibraries;
  return kFiles;
}

// The resident pages of `pid` by part, read from /proc/<pid>/smaps; false once the process has gone.
bool ReadBreakdown(pid_t pid, Breakdown& parts) {
  std::error_code error;
  const std::string executable = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  if (!smaps) return false;
  Breakdown read{};
  std::size_t part = 0;
  std::string line;
  while (std::getline(smaps, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      read[part] += std::strtod(line.c_str() + 4, nullptr) / 1024.0;
    } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
               line.find(' ') < line.find(':')) {
      // A mapping's header: "start-end perms offset dev inode [name]"; field lines are "Key: value".
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode, name;
      fields >> range >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      part = PartOf(name, executable);
    }
  }
  if (read == Breakdown{}) return false;  // gone while it was read
  parts = read;
  return true;
}

// The Breakdown's line: `rss_breakdown_mb <who> heap=... files=...`.
void PrintBreakdown(const char* prefix, const char* who, const Breakdown& parts, bool signedParts) {
  std::printf("%s %s", prefix, who);
  for (std::size_t i = 0; i < kParts.size(); ++i)
    std::printf(signedParts ? " %s=%+.1f" : " %s=%.1f", kParts[i], parts[i]);
  std::printf("\n");
}

// Reads the child's peak resident memory every 5 ms until it closes its output, and into `parts`
// where that memory lies, read again each time the resident set has grown by kRereadMb.
void WatchResident(const Child& child, double& peakHwm, double& peakRss, Breakdown& parts) {
  constexpr double kRereadMb = 0.25;
  double readAtMb = 0;
  for (;;) {
    pollfd p{child.err, POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      char buffer[512];
      if (::read(child.err, buffer, sizeof buffer) <= 0) break;  // it has closed its output: exiting
    }
    double hwm = 0, rss = 0;
    if (!Resident(child.pid, hwm, rss)) break;
    peakHwm = std::max(peakHwm, hwm);
    peakRss = std::max(peakRss, rss);
    if (rss >= readAtMb + kRereadMb && ReadBreakdown(child.pid, parts)) readAtMb = rss;
  }
}

// The peak resident MiB of bench_minimal_gl run with `args`, into `peak`, and where it lies.
void MinimalGlResident(benchmark::State& state, std::vector<std::string> args, double& peak,
                       Breakdown& parts) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  args.push_back(std::to_string(kMinimalFrames));
  for (auto _ : state) {
    Child child = Start(args, CRUMBLE_BENCH_DIR "/bench_minimal_gl");
    if (child.pid < 0) {
      state.SkipWithError("bench_minimal_gl did not start");
      return;
    }
    double peakHwm = 0, peakRss = 0;
    WatchResident(child, peakHwm, peakRss, parts);
    if (Wait(child) != 0) {
      state.SkipWithError("bench_minimal_gl found no window or GL context");
      return;
    }
    peak = peakHwm;
    state.counters["vm_hwm_mb"] = peakHwm;
  }
}

void BM_MinimalGlResident(benchmark::State& state) {
  MinimalGlResident(state, {}, gMinimalRssMb, gMinimalRssParts);
}

void BM_OneShaderGlResident(benchmark::State& state) {
  MinimalGlResident(state, {"--one-shader"}, gOneShaderRssMb, gOneShaderRssParts);
}

void BM_DesktopResidentDuringRound(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  for (auto _ : state) {
    FreshDir save("crumble-desktop-startup");
    Child child =
        Start({"--save-dir", save.path.string(), "--benchmark-frames", std::to_string(gRoundFrames)});
    if (child.pid < 0) {
      state.SkipWithError("crumble did not start");
      return;
    }
    double peakHwm = 0, peakRss = 0;
    WatchResident(child, peakHwm, peakRss, gRssParts);
    if (Wait(child) != 0) {
      state.SkipWithError("the autoplayed round did not run to its end");
      return;
    }
    gRssMb = peakHwm;
    state.counters["vm_hwm_mb"] = peakHwm;
    state.counters["vm_rss_peak_mb"] = peakRss;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--launches") == 0 && i + 1 < argc) {
      gLaunches = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--round-frames") == 0 && i + 1 < argc) {
      gRoundFrames = std::max(1, std::atoi(argv[++i]));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::RegisterBenchmark("BM_DesktopLaunchToFirstFrame", BM_DesktopLaunchToFirstFrame)
      ->Iterations(gLaunches)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MinimalGlLaunchToFirstFrame", BM_MinimalGlLaunchToFirstFrame)
      ->Iterations(gLaunches)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DesktopResidentDuringRound", BM_DesktopResidentDuringRound)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BM_MinimalGlResident", BM_MinimalGlResident)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("BM_OneShaderGlResident", BM_OneShaderGlResident)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only what was measured (a --benchmark_filter may leave one out).
  if (gStartupMs >= 0) std::printf("startup_ms=%.0f\n", gStartupMs);
  if (gMinimalStartupMs >= 0) std::printf("minimal_gl_startup_ms=%.0f\n", gMinimalStartupMs);
  if (gRssMb >= 0) std::printf("rss_mb=%.1f\n", gRssMb);
  if (gRssMb >= 0 && gMinimalRssMb > 0) std::printf("rss_ratio_vs_minimal_gl=%.3f\n", gRssMb / gMinimalRssMb);
  if (gMinimalRssMb > 0) std::printf("minimal_gl_rss_mb=%.1f\n", gMinimalRssMb);
  if (gOneShaderRssMb > 0) std::printf("one_shader_gl_rss_mb=%.1f\n", gOneShaderRssMb);
  if (gRssMb >= 0 && gOneShaderRssMb > 0)
    std::printf("rss_ratio_vs_one_shader_gl=%.3f\n", gRssMb / gOneShaderRssMb);
  if (gRssMb >= 0) PrintBreakdown("rss_breakdown_mb", "game", gRssParts, false);
  if (gMinimalRssMb > 0) PrintBreakdown("rss_breakdown_mb", "minimal_gl", gMinimalRssParts, false);
  if (gOneShaderRssMb > 0) PrintBreakdown("rss_breakdown_mb", "one_shader_gl", gOneShaderRssParts, false);
  if (gRssMb >= 0 && gOneShaderRssMb > 0) {
    Breakdown over{};
    for (std::size_t i = 0; i < kParts.size(); ++i) over[i] = gRssParts[i] - gOneShaderRssParts[i];
    PrintBreakdown("rss_over_one_shader_mb", "game", over, true);
  }
  return 0;
}
