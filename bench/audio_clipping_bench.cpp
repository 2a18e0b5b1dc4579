// Clipping in a round's sound: plays one autoplayed round of the built crumble in a window with
// SDL's disk audio driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE), which writes every sample the
// game hands the device to a file, then counts the samples at full scale.
//
//   xvfb-run -a build/<dir>/bench/bench_audio_clipping [--seed N] [--keep FILE]
// Prints `clipped_samples=<n>`, then `peak=<largest magnitude>`, `seconds=<of sound>` and
// `round=<the round line>`. Goal: clipped_samples=0. Exit code 1 when the round or the sound did not
// happen (no display, no window, nothing written).
//
// The device takes 32-bit float stereo (AudioDevice.h), so the file is raw native floats, left then
// right. A sample is at full scale when its magnitude reaches 32767/32768: the loudest a 16-bit
// output can hold, where any device that converts would clip it. The round plays in real time (the
// disk driver paces itself like a sound card), so this takes about as long as the round does.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr float kFullScale = 32767.0f / 32768.0f;
constexpr int kSampleRate = 44100;

struct Args {
  std::string seed = "1";
  std::string keep;  // where to leave the raw sound; empty: nowhere
};

bool Parse(int argc, char** argv, Args& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--seed" || a == "--keep") && i + 1 < argc) {
      (a == "--seed" ? args.seed : args.keep) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--seed N] [--keep FILE]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// Runs crumble with `args` and the extra environment; its standard output goes to `outPath`.
int Run(std::vector<std::string> args, const std::vector<std::string>& extraEnv, const fs::path& outPath) {
  args.insert(args.begin(), CRUMBLE_BINARY_DIR "/crumble");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_DISKAUDIOFILE=", 18) != 0)
      envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RoundLine(const fs::path& out) {
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("round ", 0) == 0) return line;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) return 2;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "crumble-clipping-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const fs::path sound = args.keep.empty() ? dir / "round.f32" : fs::path(args.keep);
  const fs::path out = dir / "stdout.txt";
  // The quit-after is a safety net: the autopilot ends the run after its one round.
  const int code = Run({"--save-dir", (dir / "save").string(), "--seed", args.seed, "--autoplay", "--rounds",
                        "1", "--quit-after", "180"},
                       {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()}, out);
  const std::string round = RoundLine(out);

  std::ifstream in(sound, std::ios::binary);
  std::vector<float> samples;
  if (in) {
    in.seekg(0, std::ios::end);
    samples.resize(static_cast<std::size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (code != 0 || round.empty() || samples.empty()) {
    std::fprintf(stderr, "the round did not play with sound (exit %d, %zu samples)\n", code, samples.size());
    return 1;
  }
  long clipped = 0;
  float peak = 0;
  for (float s : samples) {
    const float m = std::fabs(s);
    peak = std::max(peak, m);
    if (m >= kFullScale || std::isnan(s)) ++clipped;
  }
  std::printf("clipped_samples=%ld\n", clipped);
  std::printf("peak=%.4f\n", static_cast<double>(peak));
  std::printf("seconds=%.1f\n", static_cast<double>(samples.size()) / 2.0 / kSampleRate);
  std::printf("round=%s\n", round.c_str());
  return 0;
}
