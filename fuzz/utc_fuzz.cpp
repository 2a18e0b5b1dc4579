// Fuzzes the stored date-time text: the clock's reader ParseUtc, and the command line's check of
// `--now` (IsUtcStamp). Holds them to: the reader accepts only what FormatUtc writes (text read back
// is written out identically); the two checks agree on every text; and any moment of years 0000 to
// 9999, taken from the input's first eight bytes, reads back to its whole second.
#include <chrono>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/services/Clock.h"

using namespace crumble;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::AsText(data, size));
  const std::optional<UtcTime> parsed = ParseUtc(text);
  if (parsed && FormatUtc(*parsed) != text)
    fuzz::Broken("\"" + text + "\" reads back as \"" + FormatUtc(*parsed) + "\"");
  if (parsed.has_value() != app::IsUtcStamp(text))
    fuzz::Broken("ParseUtc and IsUtcStamp disagree on \"" + text + "\"");

  if (size >= sizeof(std::int64_t)) {
    using namespace std::chrono;
    constexpr std::int64_t kFirst = -62167219200;  // 0000-01-01T00:00:00Z, in seconds
    constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
    std::uint64_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    constexpr std::uint64_t kSpan = static_cast<std::uint64_t>(kLast - kFirst + 1) * 1'000'000;
    const UtcTime moment{microseconds(kFirst * 1'000'000 + static_cast<std::int64_t>(raw % kSpan))};
    const std::string written = FormatUtc(moment);
    const std::optional<UtcTime> back = ParseUtc(written);
    if (!back || *back != floor<seconds>(moment)) fuzz::Broken("\"" + written + "\" does not read back");
    if (FormatUtcCompact(moment).size() != 16)
      fuzz::Broken("the compact stamp of " + written + " is not 16 long");
  }
  return 0;
}
