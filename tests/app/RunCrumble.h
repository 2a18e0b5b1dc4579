// RunCrumble: runs the built crumble program the way a player or a tool would, for the end-to-end
// tests. The program is spawned directly (posix_spawn, arguments as a vector, never a shell), its
// standard output and error go to files in a fresh temporary folder, and the exit code comes back.
// Also: small helpers to read what a run leaves in its save directory (prefs.sqlite3,
// analytics.jsonl) and to write a save before a run.
// Not here: any knowledge of the game's screens; the tests write their scripts themselves.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

extern char** environ;

namespace crumble::testing {

// A folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("crumble-e2e-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

[[nodiscard]] inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

struct RunResult {
  int exitCode = -1;  // the program's exit status; -1 when it did not start or did not exit normally
  std::string out;    // its standard output
  std::string err;    // its standard error
};

// Runs crumble with `args` (not counting the program's own name) and waits for it to end. When given,
// whileRunning(pid, stderrFile) is called once the program has started, before the wait.
[[nodiscard]] inline RunResult RunCrumble(
    const std::vector<std::string>& args,
    const std::function<void(pid_t, const std::filesystem::path&)>& whileRunning = {}) {
  const std::string program = CRUMBLE_BINARY_DIR "/crumble";
  TempDir io("io");
  const std::string outFile = (io.path() / "stdout").string();
  const std::string errFile = (io.path() / "stderr").string();

  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  RunResult result;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  if (whileRunning) whileRunning(pid, errFile);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "lost the program " << program;
      return result;
    }
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFile(outFile);
  result.err = ReadFile(errFile);
  return result;
}

// A value of the preference table: INTEGER, REAL or TEXT.
using PrefValue = std::variant<std::int64_t, double, std::string>;

// Every row of prefs.sqlite3 in `saveDir`; empty when there is no such file.
[[nodiscard]] inline std::map<std::string, PrefValue> ReadPrefs(const std::filesystem::path& saveDir) {
  std::map<std::string, PrefValue> rows;
  const std::string file = (saveDir / "prefs.sqlite3").string();
  if (!std::filesystem::exists(file)) return rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      switch (sqlite3_column_type(st, 1)) {
        case SQLITE_INTEGER:
          rows[key] = static_cast<std::int64_t>(sqlite3_column_int64(st, 1));
          break;
        case SQLITE_FLOAT:
          rows[key] = sqlite3_column_double(st, 1);
          break;
        default: {
          const unsigned char* text = sqlite3_column_text(st, 1);
          rows[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
      }
    }
  } else {
    ADD_FAILURE() << "no prefs table in " << file << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Writes a save the way the game keeps it (integers as INTEGER, text as TEXT) before a run.
inline void WritePrefs(const std::filesystem::path& saveDir, const std::map<std::string, PrefValue>& rows) {
  std::filesystem::create_directories(saveDir);
  const std::string file = (saveDir / "prefs.sqlite3").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?, ?)", -1, &st, nullptr),
            SQLITE_OK);
  for (const auto& [key, value] : rows) {
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (const auto* i = std::get_if<std::int64_t>(&value))
      sqlite3_bind_int64(st, 2, *i);
    else if (const auto* d = std::get_if<double>(&value))
      sqlite3_bind_double(st, 2, *d);
    else
      sqlite3_bind_text(st, 2, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The integer stored under `key`, if it is one.
[[nodiscard]] inline std::optional<std::int64_t> IntPref(const std::map<std::string, PrefValue>& rows,
                                                         const std::string& key) {
  auto it = rows.find(key);
  if (it == rows.end()) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
  return std::nullopt;
}
[[nodiscard]] inline std::optional<std::string> TextPref(const std::map<std::string, PrefValue>& rows,
                                                         const std::string& key) {
  auto it = rows.find(key);
  if (it == rows.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

// analytics.jsonl in `saveDir`, one object a line, in call order; keys keep the order they were written in.
[[nodiscard]] inline std::vector<nlohmann::ordered_json> ReadAnalytics(const std::filesystem::path& saveDir) {
  std::vector<nlohmann::ordered_json> lines;
  std::istringstream in(ReadFile(saveDir / "analytics.jsonl"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    lines.push_back(nlohmann::ordered_json::parse(line, nullptr, /*allow_exceptions=*/false));
    EXPECT_FALSE(lines.back().is_discarded()) << "not JSON: " << line;
  }
  return lines;
}

// The lines of a text, without their line ends.
[[nodiscard]] inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace crumble::testing
