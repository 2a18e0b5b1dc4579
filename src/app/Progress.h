// Progress: a one-line bar on standard error for long work (simulated rounds, replayed frames):
//   simulate [#########...........]  412/1000 rounds  63.1/s  9 s left
// Shown only when standard error is a terminal; otherwise nothing is written at all, so logs and
// pipes see exactly what they did before. The line is redrawn at most ten times a second and
// cleared when the work ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace crumble::app {

class Progress {
 public:
  // `what` leads the line; `unit` names what is counted ("rounds", "steps").
  Progress(std::string what, std::string unit, std::int64_t total);
  // The same, drawn to `out` when `shown` (tests).
  Progress(std::string what, std::string unit, std::int64_t total, std::FILE* out, bool shown);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` of the total are finished.
  void Update(std::int64_t done);
  // Clears the line (also done by the destructor).
  void Finish();

  [[nodiscard]] bool shown() const noexcept { return shown_; }
  // The line for `done` after `seconds` (no carriage return).
  [[nodiscard]] std::string Line(std::int64_t done, double seconds) const;

 private:
  using Clock = std::chrono::steady_clock;
  std::string what_;
  std::string unit_;
  std::int64_t total_;
  std::FILE* out_;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point lastDraw_;
};

}  // namespace crumble::app
