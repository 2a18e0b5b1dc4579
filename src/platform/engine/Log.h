// Debug log: plain text lines, no levels.
//
// Every line goes to standard error by default. Tests install a capture to read what was logged.
// The log is process-wide, like a debugger console; it is main-thread only, as is the whole runtime.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crumble {

// Writes one line (no trailing newline expected) to the current sink.
void Log(std::string_view line);

// Bytes from outside (a stored value, a file's text) for a log line: in double quotes, printable ASCII
// as is and every other byte as \xNN (so no terminal control sequence reaches a terminal), cut after
// maxShown bytes with the full size said.
[[nodiscard]] std::string QuoteForLog(std::string_view bytes, std::size_t maxShown = 40);

// Replaces the sink for as long as it lives; restores the previous sink when destroyed.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<std::string>& lines() const noexcept { return lines_; }
  [[nodiscard]] bool Contains(std::string_view text) const;  // any line containing text
  void Clear() noexcept { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  std::function<void(std::string_view)> previous_;
};

// Low-level hook: the function that receives each line. Returns the one it replaces.
std::function<void(std::string_view)> SetLogSink(std::function<void(std::string_view)> sink);

}  // namespace crumble
