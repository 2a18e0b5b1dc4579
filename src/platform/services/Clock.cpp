/*
 * Converts moments to fixed-width UTC text and back, and supplies the current time for a run. Both
 * writers share one split-and-print path, so they drop fractions and check the year in the same
 * way. The reader checks the layout by position first, then the ranges and the calendar.
 */
#include "platform/services/Clock.h"

#include <cstdio>

#include "platform/engine/Assert.h"
#include "platform/engine/Time.h"

namespace crumble {

namespace {

using namespace std::chrono;

struct Fields {
  int year, month, day, hour, minute, second;
};

Fields Split(UtcTime moment) {
  // Flooring, not truncating, keeps moments before 1970 right: one microsecond before the epoch
  // gives 1969-12-31 23:59:59, not a negative time on 1970-01-01.
  const sys_days day = floor<days>(moment);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{floor<seconds>(moment) - day};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count())};
}

std::string Format(UtcTime moment, const char* pattern) {
  const Fields f = Split(moment);
  CRUMBLE_ASSERT(f.year >= 0 && f.year <= 9999,
                 "date-time text holds years 0000 to 9999 only: clamp the moment");
  // The longer pattern gives 20 characters plus the terminator; the year check above keeps the
  // text within that width.
  char text[32];
  std::snprintf(text, sizeof text, pattern, f.year, f.month, f.day, f.hour, f.minute, f.second);
  return text;
}

// The value of `count` decimal digits at text[at], or -1 when any of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) noexcept {
  // Does no bounds check: the caller must have made sure that at + count stays within the text.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

GameClock::GameClock(const Time& time, std::optional<UtcTime> start)
    : time_(time), start_(start), gameTimeAtStart_(time.timeAsDouble()) {}

UtcTime GameClock::UtcNow() const {
  if (!start_) return floor<microseconds>(system_clock::now());
  const duration<double> elapsed{time_.timeAsDouble() - gameTimeAtStart_};
  // A start late in year 9999 runs on to the end of what the text can hold, and stays there.
  const auto room = duration<double>(kLatestUtc - *start_);
  // Compared as seconds in double before converting, so a huge elapsed time never reaches the
  // integer addition below. A start past kLatestUtc makes room negative and also reads as
  // kLatestUtc.
  if (elapsed >= room) return kLatestUtc;
  return *start_ + floor<microseconds>(elapsed);
}

std::string FormatUtc(UtcTime moment) {
  return Format(moment, "%04d-%02d-%02dT%02d:%02d:%02dZ");
}

std::string FormatUtcCompact(UtcTime moment) {
  return Format(moment, "%04d%02d%02dT%02d%02d%02dZ");
}

std::optional<UtcTime> ParseUtc(std::string_view text) noexcept {
  // yyyy-mm-ddThh:mm:ssZ
  // 01234567890123456789
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
  const int h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
  if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return std::nullopt;
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Catches month 0, day 0 and days the month lacks: 2023-02-29 is refused, 2024-02-29 passes.
  if (!ymd.ok()) return std::nullopt;
  return UtcTime{sys_days{ymd}} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace crumble
