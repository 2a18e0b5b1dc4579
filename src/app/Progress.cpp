/*
 * Draws a progress bar over itself on one terminal line. Update limits how often Line's text is
 * drawn, and Finish erases it; drawn_ tells both whether a bar is on screen.
 */
#include "app/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace crumble::app {

Progress::Progress(std::string what, std::string unit, std::int64_t total)
    : Progress(std::move(what), std::move(unit), total, stderr, ::isatty(STDERR_FILENO) == 1) {}

// A total below 1 becomes 1, so Line can divide by it.
Progress::Progress(std::string what, std::string unit, std::int64_t total, std::FILE* out, bool shown)
    : what_(std::move(what)),
      unit_(std::move(unit)),
      total_(std::max<std::int64_t>(total, 1)),
      out_(out),
      shown_(shown),
      start_(Clock::now()),
      lastDraw_(start_) {}

Progress::~Progress() {
  Finish();
}

// With 250 of 1000 done after 5 seconds, the bar has 24 * 250 / 1000 = 6 marks, the rate is 50.0/s
// and 15 s are left.
std::string Progress::Line(std::int64_t done, double seconds) const {
  constexpr int kWidth = 24;
  done = std::clamp<std::int64_t>(done, 0, total_);
  const int filled = static_cast<int>(kWidth * done / total_);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '.');
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char tail[96];
  if (rate > 0) {
    const double left = static_cast<double>(total_ - done) / rate;
    std::snprintf(tail, sizeof tail, "%.1f/s  %.0f s left", rate, std::ceil(left));
  } else {
    std::snprintf(tail, sizeof tail, "-/s");
  }
  return what_ + " [" + bar + "] " + std::to_string(done) + "/" + std::to_string(total_) + " " + unit_ +
         "  " + tail;
}

void Progress::Update(std::int64_t done) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  // The first draw and the finished count skip the 100 ms wait.
  if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100) && done < total_) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r%s\033[K", Line(done, seconds).c_str());
  std::fflush(out_);
  drawn_ = true;
}

// Clearing drawn_ makes a second call, such as the destructor's, write nothing.
void Progress::Finish() {
  if (!drawn_) return;
  std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  drawn_ = false;
}

}  // namespace crumble::app
