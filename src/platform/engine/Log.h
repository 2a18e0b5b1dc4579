// Debug log: plain text lines, no levels, and a second channel for what a person must see.
//
// Log() writes the game's own lines ("Claimable", "Player on tile!", ...); Warn() writes a line the
// person running the program must read (a damaged save set aside, a service that cannot start, an
// address opened while headless). Both go to standard error by default; the program routes them
// (LogFile.h) and tests install a capture to read what was logged, of either kind.
// The log is process-wide, like a debugger console; it is main-thread only, as is the whole runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crumble {

enum class LogKind : std::uint8_t { Game, Warning };

// Writes one line (no trailing newline expected) to the current sink.
void Log(std::string_view line);
void Warn(std::string_view line);

// The function that receives each line with its kind.
using LogSink = std::function<void(LogKind, std::string_view)>;

// Bytes from outside (a stored value, a file's text) for a log line: in double quotes, printable ASCII
// as is and every other byte as \xNN (so no terminal control sequence reaches a terminal), cut after
// maxShown bytes with the full size said.
[[nodiscard]] std::string QuoteForLog(std::string_view bytes, std::size_t maxShown = 40);

// Replaces the sink for as long as it lives; restores the previous sink when destroyed. It keeps the
// lines of both kinds, in order.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }
  [[nodiscard]] const std::vector<std::string>& warnings() const noexcept { return warnings_; }
  [[nodiscard]] bool Contains(std::string_view text) const;  // any line containing text
  void Clear() noexcept {
    lines_.clear();
    warnings_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> warnings_;  // the Warn() lines among them
  LogSink previous_;
};

// Low-level hook: the function that receives each line (null: standard error). Returns the one it
// replaces.
LogSink SetLogSink(LogSink sink);

}  // namespace crumble
