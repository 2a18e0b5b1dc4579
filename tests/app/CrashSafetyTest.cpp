// Crash safety of the save: an autoplayed game killed with SIGKILL at arbitrary moments, again and
// again on one save directory, leaves a prefs.sqlite3 that opens, passes SQLite's integrity check and
// holds every value committed before each kill; money, trophies, finished rounds and owned skins never
// go backwards. A round line on standard output comes after that round's pay was committed, so the
// totals it shows are a floor for what the store must hold after the kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/RunCrumble.h"

extern char** environ;

namespace crumble {
namespace {

using namespace std::chrono_literals;
using crumble::testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build plays a round about fifteen times slower: kills may come later, and the series
// is halved so the test stays well inside CI's per-test limit on two loaded cores.
constexpr double kSlowdown = 3.0;
constexpr int kKills = 10;
constexpr std::size_t kMostRoundsBeforeAKill = 1;
#else
constexpr double kSlowdown = 1.0;
constexpr int kKills = 20;
constexpr std::size_t kMostRoundsBeforeAKill = 2;
#endif

struct KilledRun {
  std::vector<std::string> roundLines;  // complete lines read before the kill
  bool killed = false;                  // false: it ended on its own first
  int exitCode = -1;                    // when it ended on its own
};

// Starts crumble with `args`, reads its standard output until `killAfter` has passed or, when
// killAtLine > 0, until that many lines have come, then SIGKILLs it.
KilledRun RunAndKill(const std::vector<std::string>& args, std::chrono::duration<double> killAfter,
                     std::size_t killAtLine) {
  KilledRun run;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  std::vector<std::string> owned{CRUMBLE_BINARY_DIR "/crumble"};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, owned[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ADD_FAILURE() << "cannot start " << owned[0];
    return run;
  }

  std::string pending;
  const auto takeLines = [&](bool all) {
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      // The seed line that opens the output is no round.
      if (pending.compare(0, 6, "round ") == 0) run.roundLines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    if (all) pending.clear();  // a line cut by the kill does not count
  };
  const auto deadline = std::chrono::steady_clock::now() + killAfter;
  bool open = true;
  while (open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      open = false;
    } else {
      pending.append(buffer, static_cast<std::size_t>(n));
      takeLines(false);
      if (killAtLine > 0 && run.roundLines.size() >= killAtLine) break;
    }
  }
  int status = 0;
  if (open) {
    run.killed = ::kill(pid, SIGKILL) == 0;
  }
  while (::waitpid(pid, &status, 0) < 0) {
  }
  ::close(out[0]);  // lines written after the deadline are not known to have been committed first
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.killed = true;
  takeLines(true);
  return run;
}

// What the store holds, read the way another tool would: opened, integrity-checked, every row.
struct Saved {
  std::string integrity;
  std::map<std::string, std::int64_t> ints;
  std::map<std::string, std::string> texts;
};

Saved ReadStore(const std::filesystem::path& file) {
  Saved saved;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    saved.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return saved;
  }
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* to, int, char** values, char**) {
        auto& s = *static_cast<std::string*>(to);
        if (s.empty()) s = values[0] ? values[0] : "";
        return 0;
      },
      &saved.integrity, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
        saved.ints[key] = sqlite3_column_int64(st, 1);
      else
        saved.texts[key] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    }
  } else if (std::filesystem::exists(file)) {
    // The game had not created its table yet: as good as a first launch.
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return saved;
}

TEST(CrashSafety, KillsInARowNeverLoseACommittedValue) {
  TempDir save("crash");
  const std::filesystem::path store = save.path() / "prefs.sqlite3";
  std::mt19937 random(20261223);  // fixed, so a failing series can be replayed
  const std::regex roundLine(
      R"(^round (\d+): (win|lose) bots_left=\d+ money=(-?\d+) rank=(\d+) seconds=.*$)");

  std::map<std::string, std::int64_t> floor;  // the least each integer key must hold from now on
  int roundsSeen = 0, killedInPlay = 0;
  for (int run = 0; run < kKills; ++run) {
    // Half the kills land anywhere (start-up, a scene load, mid-round), half just after a round's
    // commits, which is when a torn write would show.
    std::uniform_real_distribution<double> delay(0.05, 2.5);
    const bool atARound = run % 2 == 1;
    const auto after = std::chrono::duration<double>(atARound ? 120.0 : delay(random) * kSlowdown);
    const std::size_t atLine =
        atARound ? std::uniform_int_distribution<std::size_t>(1, kMostRoundsBeforeAKill)(random) : 0;
    const KilledRun killed = RunAndKill({"--headless", "--autoplay", "--rounds", "100000", "--seed",
                                         std::to_string(run + 1), "--save-dir", save.path().string()},
                                        after, atLine);
    ASSERT_TRUE(killed.killed) << "run " << run << " ended by itself with exit code " << killed.exitCode;

    for (const std::string& line : killed.roundLines) {
      std::smatch m;
      if (!std::regex_match(line, m, roundLine)) continue;
      ++roundsSeen;
      floor["Money"] = std::max(floor["Money"], static_cast<std::int64_t>(std::stoll(m[3])));
      floor["Rank"] = std::max(floor["Rank"], static_cast<std::int64_t>(std::stoll(m[4])));
    }
    if (!killed.roundLines.empty()) ++killedInPlay;

    if (!std::filesystem::exists(store)) continue;  // killed before the store was first made
    const Saved saved = ReadStore(store);
    ASSERT_EQ(saved.integrity, "ok") << "after kill " << run;
    for (const auto& [key, least] : floor) {
      const auto it = saved.ints.find(key);
      const std::int64_t held = it == saved.ints.end() ? 0 : it->second;
      EXPECT_GE(held, least) << key << " went backwards after kill " << run;
    }
    // Whatever the store held is the floor for the next kill: these only grow in autoplay.
    for (const auto& [key, value] : saved.ints)
      if (key == "Money" || key == "Rank" || key == "SessionsCount" ||
          (key.rfind("Skin", 0) == 0 && key.size() > 10 && key.compare(key.size() - 6, 6, "Bought") == 0))
        floor[key] = std::max(floor[key], value);
    EXPECT_TRUE(saved.texts.count("currentSkinName") == 0 || !saved.texts.at("currentSkinName").empty());
  }
  EXPECT_GT(roundsSeen, 0) << "no kill came after a finished round; the series proves little";
  RecordProperty("rounds_seen", roundsSeen);
  RecordProperty("kills_after_a_round", killedInPlay);

  // The game itself opens the store as its own: nothing set aside, the totals carried on.
  const crumble::testing::RunResult last = crumble::testing::RunCrumble(
      {"--headless", "--autoplay", "--rounds", "1", "--save-dir", save.path().string()});
  EXPECT_EQ(last.exitCode, 0) << last.err;
  EXPECT_EQ(last.err.find("not a readable preference file"), std::string::npos) << last.err;
  for (const auto& entry : std::filesystem::directory_iterator(save.path()))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
  std::smatch m;
  const std::string out = last.out;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(money=(\d+) rank=(\d+))")));
  EXPECT_GE(static_cast<std::int64_t>(std::stoll(m[1])), floor["Money"] + 50) << "a round pays at least 50";
  EXPECT_GE(static_cast<std::int64_t>(std::stoll(m[2])), floor["Rank"]);
}

}  // namespace
}  // namespace crumble
