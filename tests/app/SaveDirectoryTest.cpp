// The save directory seen from outside, as a player's shell or a hostile environment would use it:
// one game per directory (a second copy refused, the lock gone with a killed game), a disk that fills
// up mid-session, and Ctrl-C to the simulator's parent.

#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RunCrumble.h"
#include "support/SmallDisk.h"

namespace crumble {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using crumble::testing::IntPref;
using crumble::testing::ReadFile;
using crumble::testing::ReadPrefs;
using crumble::testing::RunCrumble;
using crumble::testing::SmallDisk;
using crumble::testing::TempDir;

// Waits (generously: the machine may be loaded) until `ready` holds; false when it never did.
template <typename Ready>
bool WaitFor(Ready ready, std::chrono::seconds limit = 60s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// True once the game holding `saveDir` has written its process id into the lock file.
bool Holds(const fs::path& saveDir, pid_t pid) {
  return ReadFile(saveDir / "crumble.lock") == std::to_string(pid) + "\n";
}

// True once the game has its profile open: the analytics file is opened right after the store.
bool Playing(const fs::path& saveDir, pid_t pid) {
  return Holds(saveDir, pid) && fs::exists(saveDir / "analytics.jsonl");
}

TEST(SaveDirectory, ASecondCopyIsRefusedAndChangesNothingAndAKilledGameLetsGo) {
  TempDir save("locked");
  ASSERT_EQ(
      RunCrumble({"--headless", "--autoplay", "--rounds", "1", "--save-dir", save.path().string()}).exitCode,
      0);
  const auto before = ReadPrefs(save.path());
  TempDir io("script");
  const fs::path script = io.path() / "idle.txt";
  crumble::testing::WriteFile(script, "wait 100000\n");

  // The first copy idles in its menu; everything else happens while it holds the directory.
  const auto first = RunCrumble(
      {"--headless", "--script", script.string(), "--save-dir", save.path().string()},
      [&](pid_t pid, const fs::path&) {
        ASSERT_TRUE(WaitFor([&] { return Holds(save.path(), pid); })) << "the first copy never started";
        const auto second =
            RunCrumble({"--headless", "--autoplay", "--rounds", "1", "--save-dir", save.path().string()});
        EXPECT_EQ(second.exitCode, 2);
        EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
        EXPECT_NE(second.err.find(save.path().string()), std::string::npos) << second.err;
        EXPECT_EQ(second.out, "") << "no round was played";
        EXPECT_EQ(ReadPrefs(save.path()), before);
        EXPECT_EQ(RunCrumble({"notifications", "--save-dir", save.path().string()}).exitCode, 0)
            << "listing only reads, and is not blocked";
        if (const char* display = std::getenv("DISPLAY"); display && *display) {
          // A copy that was to open a window says so in one, then quits the same way.
          const fs::path shot = io.path() / "in-use.png";
          // What the GL driver keeps for the process's life is not the game's leak (the window's own
          // tests run the same way).
          const std::string asanBefore = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
          ::setenv("ASAN_OPTIONS",
                   (asanBefore.empty() ? "detect_leaks=0" : asanBefore + ":detect_leaks=0").c_str(), 1);
          const auto windowed = RunCrumble({"--save-dir", save.path().string(), "--size", "540x960",
                                            "--screenshot", shot.string(), "--quit-after", "0.5"});
          if (asanBefore.empty())
            ::unsetenv("ASAN_OPTIONS");
          else
            ::setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
          EXPECT_EQ(windowed.exitCode, 2) << windowed.err;
          EXPECT_NE(windowed.err.find("in use"), std::string::npos) << windowed.err;
          EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 1000) << "the message was on screen";
          EXPECT_EQ(ReadPrefs(save.path()), before);
        }
        ::kill(pid, SIGKILL);
      });
  EXPECT_EQ(first.exitCode, -1) << "killed";
  const auto third =
      RunCrumble({"--headless", "--autoplay", "--rounds", "1", "--save-dir", save.path().string()});
  EXPECT_EQ(third.exitCode, 0) << "the kernel let go of the killed game's lock: " << third.err;
}

// The save directory on a small disk of its own.
fs::path SaveOn(const SmallDisk& disk) {
  return disk.path() / "save";
}

// The money and rank of the last round line.
std::pair<long, long> LastRound(const std::string& out) {
  static const std::regex line(R"(money=(\d+) rank=(\d+))");
  std::pair<long, long> last{-1, -1};
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    last = {std::stol((*it)[1]), std::stol((*it)[2])};
  return last;
}

TEST(SaveDirectory, ADiskFullMidSessionLosesNothingOnceSpaceReturns) {
  SmallDisk disk("2m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
  const auto run = RunCrumble(
      {"--headless", "--autoplay", "--rounds", "12", "--seed", "3", "--save-dir", SaveOn(disk).string()},
      [&](pid_t pid, const fs::path& err) {
        ASSERT_TRUE(WaitFor([&] { return Playing(SaveOn(disk), pid); }));
        disk.Fill();
        ASSERT_TRUE(WaitFor([&] { return ReadFile(err).find("could not write") != std::string::npos; }))
            << "saving never failed";
        disk.Free();
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("works again"), std::string::npos) << run.err;
  const auto [money, rank] = LastRound(run.out);
  ASSERT_GE(money, 0) << run.out;
  const auto stored = ReadPrefs(SaveOn(disk));
  EXPECT_EQ(IntPref(stored, "Money"), money) << "what the round lines reached is what is kept";
  EXPECT_EQ(IntPref(stored, "Rank"), rank);
}

TEST(SaveDirectory, ChangesStillPendingAtQuitAreReportedAndTheRunFails) {
  SmallDisk disk("2m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
  const auto run =
      RunCrumble({"--headless", "--autoplay", "--rounds", "2", "--save-dir", SaveOn(disk).string()},
                 [&](pid_t pid, const fs::path&) {
                   ASSERT_TRUE(WaitFor([&] { return Playing(SaveOn(disk), pid); }));
                   disk.Fill();
                 });
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("could not be saved"), std::string::npos) << run.err;
}

TEST(SaveDirectory, AFullDiskAtStartUpIsSaidInPlainWords) {
  SmallDisk disk("64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
  fs::create_directories(SaveOn(disk));
  disk.Fill();
  const auto run =
      RunCrumble({"--headless", "--autoplay", "--rounds", "1", "--save-dir", SaveOn(disk).string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("no space left"), std::string::npos) << run.err;
}

// The processes whose parent is `pid`.
std::vector<pid_t> Children(pid_t pid) {
  std::istringstream in(
      ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

TEST(SaveDirectory, CtrlCToTheSimulatorsParentStopsItsWorkers) {
  std::vector<pid_t> workers;
  const auto run = RunCrumble({"simulate", "--rank", "0", "--rounds", "100000", "--jobs", "3"},
                              [&](pid_t pid, const fs::path&) {
                                ASSERT_TRUE(WaitFor([&] { return Children(pid).size() == 3; }));
                                workers = Children(pid);
                                ::kill(pid, SIGINT);
                              });
  EXPECT_EQ(run.exitCode, 130) << run.err;
  for (const pid_t worker : workers)
    EXPECT_TRUE(WaitFor([&] { return ::kill(worker, 0) != 0; }, 10s)) << "worker " << worker << " lives on";
}

}  // namespace
}  // namespace crumble
