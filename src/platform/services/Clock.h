// Clock: the current moment in UTC, and the one text form every stored or printed moment uses.
//
// Units: UtcTime counts microseconds since 1970-01-01T00:00:00Z (no leap seconds, as the system
// clock counts them). The text form is exactly "yyyy-mm-ddThh:mm:ssZ" (20 ASCII characters, UTC,
// fractions of a second dropped): it does not depend on the locale, sorts like the moments it names,
// and the reader accepts only what the writer produces.
// The game never reads the system clock itself: it asks the Clock service (World::Service<Clock>()).
// Not here: time zones, local time, calendars other than the proleptic Gregorian one.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace crumble {

class Time;

using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

// The last moment the date-time text can hold, 9999-12-31T23:59:59Z: clocks and schedules stop there.
inline constexpr UtcTime kLatestUtc{std::chrono::sys_days{std::chrono::year{9999} / 12 / 31} +
                                    std::chrono::seconds{86399}};

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual UtcTime UtcNow() const = 0;
};

// The clock of a run. Given a start moment (the command line's `--now`), it reads that moment plus
// the game time elapsed since it was made, so a scripted run sees the same dates every time; with no
// start moment it reads the system clock.
// `time` must outlive the clock (the World's Time, World::time()).
class GameClock final : public Clock {
 public:
  GameClock(const Time& time, std::optional<UtcTime> start);
  [[nodiscard]] UtcTime UtcNow() const override;

 private:
  const Time& time_;
  std::optional<UtcTime> start_;
  double gameTimeAtStart_ = 0;  // seconds
};

// A clock that stays where it is set, for tests.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(UtcTime now) noexcept : now_(now) {}
  [[nodiscard]] UtcTime UtcNow() const override { return now_; }
  void Set(UtcTime now) noexcept { now_ = now; }
  void Advance(std::chrono::microseconds by) noexcept { now_ += by; }

 private:
  UtcTime now_;
};

// "yyyy-mm-ddThh:mm:ssZ"; the fraction of a second is dropped (rounded towards the past).
// Years 0000 to 9999 only: a moment outside them is a programming error.
[[nodiscard]] std::string FormatUtc(UtcTime moment);
// The moment named by text in exactly FormatUtc's form, or nullopt for anything else: other lengths,
// separators or time zones, signs, spaces, a day that the month does not have, hour 24, second 60.
[[nodiscard]] std::optional<UtcTime> ParseUtc(std::string_view text) noexcept;
// "yyyymmddThhmmssZ", for file names (a damaged store set aside).
[[nodiscard]] std::string FormatUtcCompact(UtcTime moment);

}  // namespace crumble
