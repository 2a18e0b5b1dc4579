// Soak: resident memory of the real crumble program over a long headless run, after an early round
// and after the last one. Memory that stays flat keeps the second figure within 5 % of the first.
//
//   build/default/bench/bench_soak [--mode autoplay|simulate] [--first N] [--rounds M] [--rank R]
// Defaults: autoplay, --first 100, --rounds 10000, rank 0.
// Prints `mode=<m> rss_mb_round_<N>=<MiB> rss_mb_round_<M>=<MiB> growth_percent=<%>` (autoplay adds
// the anonymous part, anon_mb_first= and anon_mb_last=) after the benchmark table, which carries the
// same figures as counters.
//
// autoplay: one `crumble --headless --autoplay --rounds M+1` on a fresh save directory; its VmRSS is
//   read from /proc the moment it prints the line of round N and of round M (it is then between
//   rounds, at the same point each time).
// simulate: `crumble simulate --jobs 1` (every round in one game) prints nothing until its end, so
//   two runs, of N and of M rounds, are compared by their peak resident size (the kernel's ru_maxrss).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct SoakOptions {
  bool simulate = false;
  int first = 100;
  int rounds = 10000;
  int rank = 0;
};
SoakOptions gOptions;

// A field of /proc/<pid>/status in MiB: "VmRSS:" (all resident pages) or "RssAnon:" (the heap and
// stacks only; the program's own file pages may be dropped and read back under memory pressure).
double StatusMb(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
  return 0.0;
}

double gFirstAnonMb = 0, gLastAnonMb = 0;  // autoplay only

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

Child Start(std::vector<std::string> args) {
  args.insert(args.begin(), CRUMBLE_BINARY_DIR "/crumble");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  child.out = out[0];
  return child;
}

// Waits for the child; its exit code (-1 when killed) and peak resident MiB.
int Wait(const Child& child, double* peakMb) {
  int status = 0;
  rusage usage{};
  while (::wait4(child.pid, &status, 0, &usage) < 0) {
  }
  ::close(child.out);
  if (peakMb) *peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// autoplay: VmRSS at the lines of rounds `first` and `rounds`.
bool MeasureAutoplay(double& firstMb, double& lastMb) {
  std::string pattern = (fs::temp_directory_path() / "crumble-soak-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  const fs::path save = pattern;
  const Child child = Start({"--headless", "--autoplay", "--rounds", std::to_string(gOptions.rounds + 1),
                             "--seed", "1", "--save-dir", save.string()});
  if (child.pid < 0) return false;
  const std::string firstLine = "round " + std::to_string(gOptions.first) + ":";
  const std::string lastLine = "round " + std::to_string(gOptions.rounds) + ":";
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      if (pending.compare(0, firstLine.size(), firstLine) == 0) {
        firstMb = StatusMb(child.pid, "VmRSS:");
        gFirstAnonMb = StatusMb(child.pid, "RssAnon:");
      }
      if (pending.compare(0, lastLine.size(), lastLine) == 0) {
        lastMb = StatusMb(child.pid, "VmRSS:");
        gLastAnonMb = StatusMb(child.pid, "RssAnon:");
      }
    }
  }
  const int code = Wait(child, nullptr);
  std::error_code ec;
  fs::remove_all(save, ec);
  return code == 0 && firstMb > 0 && lastMb > 0;
}

// simulate: peak resident of a run of `first` rounds and of a run of `rounds` rounds.
bool MeasureSimulate(double& firstMb, double& lastMb) {
  for (const auto& [count, into] :
       {std::pair{gOptions.first, &firstMb}, std::pair{gOptions.rounds, &lastMb}}) {
    // One worker: the rounds all play in one game, whose memory is what is watched.
    const Child child = Start({"simulate", "--rank", std::to_string(gOptions.rank), "--rounds",
                               std::to_string(count), "--seed", "1", "--jobs", "1"});
    if (child.pid < 0) return false;
    char buffer[512];
    while (::read(child.out, buffer, sizeof buffer) > 0) {
    }
    if (Wait(child, into) != 0) return false;
  }
  return true;
}

void BM_Soak(benchmark::State& state) {
  double firstMb = 0, lastMb = 0;
  for (auto _ : state) {
    const bool ok = gOptions.simulate ? MeasureSimulate(firstMb, lastMb) : MeasureAutoplay(firstMb, lastMb);
    if (!ok) {
      state.SkipWithError("crumble did not play its rounds to the end (is it built?)");
      return;
    }
  }
  const double growth = (lastMb / firstMb - 1.0) * 100.0;
  state.counters["rss_mb_first"] = firstMb;
  state.counters["rss_mb_last"] = lastMb;
  state.counters["growth_percent"] = growth;
  std::printf("mode=%s rss_mb_round_%d=%.2f rss_mb_round_%d=%.2f growth_percent=%.2f",
              gOptions.simulate ? "simulate" : "autoplay", gOptions.first, firstMb, gOptions.rounds, lastMb,
              growth);
  if (!gOptions.simulate) std::printf(" anon_mb_first=%.2f anon_mb_last=%.2f", gFirstAnonMb, gLastAnonMb);
  std::printf("\n");
}

// Our own flags come out of argv before Google Benchmark reads the rest.
bool TakeFlags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(a, "--mode") == 0 && v) {
      if (std::strcmp(v, "simulate") != 0 && std::strcmp(v, "autoplay") != 0) return false;
      gOptions.simulate = std::strcmp(v, "simulate") == 0;
      ++i;
    } else if (std::strcmp(a, "--first") == 0 && v) {
      gOptions.first = std::atoi(v), ++i;
    } else if (std::strcmp(a, "--rounds") == 0 && v) {
      gOptions.rounds = std::atoi(v), ++i;
    } else if (std::strcmp(a, "--rank") == 0 && v) {
      gOptions.rank = std::atoi(v), ++i;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return gOptions.first >= 1 && gOptions.rounds > gOptions.first;
}

}  // namespace

int main(int argc, char** argv) {
  if (!TakeFlags(argc, argv)) {
    std::fprintf(stderr,
                 "usage: bench_soak [--mode autoplay|simulate] [--first N] [--rounds M>N] [--rank R] "
                 "[benchmark flags]\n");
    return 2;
  }
  benchmark::RegisterBenchmark("BM_Soak", BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
