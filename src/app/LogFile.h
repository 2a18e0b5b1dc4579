// LogFile: where the program's log lines go. The game's own lines (Log) are kept in crumble.log in
// the save directory, trimmed so that it holds only the newest lines up to kKeepBytes (older lines
// are dropped from the front, a whole line at a time), and go to standard error as well only when
// asked (--verbose). Lines a person must see (Warn) always go to standard error, and to the file.
// A file that cannot be opened or written costs the file, never the run: one warning says so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/engine/Log.h"

namespace crumble::app {

class LogFile {
 public:
  static constexpr std::uintmax_t kKeepBytes = 1u << 20;  // 1 MB

  // Opens (or creates) the file for appending; trims it first when it is already too long.
  explicit LogFile(std::filesystem::path path, std::uintmax_t keepBytes = kKeepBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  [[nodiscard]] bool ok() const noexcept { return file_ != nullptr; }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // Appends one line (a newline is added), trimming the front first when it would not fit.
  void Write(std::string_view line);

 private:
  // Keeps the newest lines that fit in `target` bytes.
  void Trim(std::uintmax_t target);
  void Fail(const char* what);

  std::filesystem::path path_;
  std::uintmax_t keepBytes_;
  std::FILE* file_ = nullptr;
  std::uintmax_t size_ = 0;
};

// Installs the program's log routing: game lines to `file` (when given and open) and to standard
// error only when `verbose`; warnings to standard error and to `file`. Null `file`: game lines go
// to standard error with `verbose` and nowhere without.
void RouteLog(LogFile* file, bool verbose);

}  // namespace crumble::app
