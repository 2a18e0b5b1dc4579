/*
 * Turns replays into bytes and back, and packs the frames' inputs into a compact stream of
 * operations. ReplayStepWriter writes what changed from one frame to the next and counts the
 * frames that repeat; ReplayStepReader unrolls those counts into single steps again. ReadOp holds
 * the rules of the stream for both the reader and CheckSteps, which walks the whole stream once
 * while a file is decoded. EncodeReplay and DecodeReplay handle the file around it and must keep
 * the same fields in the same order. Decoding gives either a whole, checked replay or an error
 * text.
 */
#include "app/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace crumble::app {
namespace {

// Fifteen bytes, the newline included; the format byte follows directly after them.
constexpr std::string_view kMagic = "crumble-replay\n";
constexpr std::size_t kMaxShortText = 256;      // version, arena, clock, ad settings
constexpr std::size_t kMaxKey = 4096;           // a preference's key
constexpr std::size_t kMaxPrefText = 1u << 20;  // a preference's text
constexpr std::uint64_t kMaxPrefs = 100000;
constexpr std::int64_t kMaxFrames = 1'000'000'000;  // over four thousand hours at 60 frames a second
constexpr std::uint32_t kMaxButton = 1u << 20;
constexpr double kTicksPerSecond = 10000.0;  // desktop frame lengths are kept in these units

// The input stream's operations. A press's code with kInFrame added is pressed during the frame.
enum Op : std::uint8_t {
  kFrames = 1,   // varint n >= 1: n frames; the first takes the presses written since the last
  kStick = 2,    // two signed bytes: the joystick from the next frame on
  kNoStick = 3,  // no joystick to read from the next frame on
  kSeconds = 4,  // eight bytes, a double's bits: the frame length from the next frame on
  kTicks = 5,    // varint: the frame length in 1/10000 s from the next frame on
  kButton = 6,   // varint: the button's index
  kBack = 7,
  kConfirm = 8,
  kPause = 9,
  kResume = 10,
  // The top bit, clear of the codes above: 0x87 is the back key pressed during a frame, 0x07 the
  // same key before it.
  kInFrame = 0x80,
};

// The 32-bit FNV-1a hash, which relies on unsigned overflow wrapping. Bytes are taken as unsigned
// char so that values above 127 are not sign-extended before the xor.
std::uint32_t Fnv32(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
// Zero still takes one byte.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Lowest byte first, whatever the machine's own byte order.
void PutFixed(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view s) {
  PutVarint(out, s.size());
  out.append(s);
}

// Reads the bytes front to back; the first failure sticks, and every later read yields zeros.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : in_(bytes) {}
  // An empty error text means that all is well, so Fail must be given a text that is not empty.
  [[nodiscard]] bool ok() const noexcept { return error_.empty(); }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  [[nodiscard]] bool atEnd() const noexcept { return at_ >= in_.size(); }
  [[nodiscard]] std::size_t at() const noexcept { return at_; }
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  // Takes at most ten bytes (shifts 0 to 63) and fails if the tenth still says that more follow.
  // The zero returned on failure is also a proper value, so callers must ask ok().
  std::uint64_t Varint(const char* what) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!ok() || at_ >= in_.size()) {
        Fail(std::string("it ends inside ") + what);
        return 0;
      }
      const auto b = static_cast<unsigned char>(in_[at_++]);
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    Fail(std::string("an overlong number for ") + what);
    return 0;
  }
  std::uint64_t Fixed(int bytes, const char* what) {
    // at_ does not pass the size of the input, so this subtraction cannot wrap.
    if (!ok() || in_.size() - at_ < static_cast<std::size_t>(bytes)) {
      Fail(std::string("it ends inside ") + what);
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[at_++])) << (8 * i);
    return v;
  }
  std::string_view Bytes(std::uint64_t size, const char* what) {
    // Compared with what is left rather than added to at_, since a damaged length near 2^64 would
    // overflow the sum.
    if (!ok() || in_.size() - at_ < size) {
      Fail(std::string("it ends inside ") + what);
      return {};
    }
    const std::string_view s = in_.substr(at_, size);
    at_ += size;
    return s;
  }
  std::string Text(std::size_t limit, const char* what) {
    const std::uint64_t size = Varint(what);
    // The limit is tested before anything is copied, so a false length cannot cause a huge
    // allocation.
    if (size > limit) {
      Fail(std::string(what) + " is longer than " + std::to_string(limit) + " bytes");
      return {};
    }
    return std::string(Bytes(size, what));
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::string error_;
};

// Above zero and up to one second, the end included; the finite test also turns away NaN.
bool ValidSeconds(double s) {
  return std::isfinite(s) && s > 0 && s <= 1.0;
}

// Walks one operation of an input stream into `step` (the input from the next frame on) and
// `events`; returns the frames it counts (0 for all but kFrames).
std::uint64_t ReadOp(Cursor& c, ReplayStep& step) {
  // A return of 0 means both a failure and an operation that counts no frames, so callers tell
  // them apart with c.ok().
  const auto code = static_cast<std::uint8_t>(c.Fixed(1, "an input"));
  if (!c.ok()) return 0;
  const bool inFrame = (code & kInFrame) != 0;
  const std::uint8_t op = code & ~kInFrame;
  auto press = [&](ReplayPress p, std::uint32_t index = 0) { step.events.push_back({p, inFrame, index}); };
  // Relies on the order of the codes: presses start at kButton, and operations below it cannot
  // carry the in-frame bit. A new operation that is not a press needs a code below kButton for
  // this to hold.
  if (inFrame && op < kButton) {
    c.Fail("an unknown input " + std::to_string(code));
    return 0;
  }
  switch (op) {
    case kFrames: {
      // The presses stay in step.events; the caller hands them to the first of these frames and
      // then clears them.
      const std::uint64_t n = c.Varint("a count of frames");
      if (c.ok() && (n == 0 || n > static_cast<std::uint64_t>(kMaxFrames)))
        c.Fail("a count of " + std::to_string(n) + " frames");
      return n;
    }
    case kStick:
      step.hasStick = true;
      step.stickX = static_cast<std::int8_t>(c.Fixed(1, "a joystick value"));
      step.stickY = static_cast<std::int8_t>(c.Fixed(1, "a joystick value"));
      // Stick values are whole 127ths, from -127 to 127, so the one remaining value of a signed
      // byte is refused.
      if (step.stickX == -128 || step.stickY == -128) c.Fail("a joystick value out of range");
      return 0;
    case kNoStick:
      step.hasStick = false;
      step.stickX = step.stickY = 0;
      return 0;
    case kSeconds:
      step.frameSeconds = std::bit_cast<double>(c.Fixed(8, "a frame length"));
      if (c.ok() && !ValidSeconds(step.frameSeconds)) c.Fail("a frame length out of range");
      return 0;
    case kTicks: {
      const std::uint64_t ticks = c.Varint("a frame length");
      // From 1 to 10000 ticks, the same range as ValidSeconds allows at this precision: 167 ticks
      // are 0.0167 s.
      if (c.ok() && (ticks == 0 || ticks > static_cast<std::uint64_t>(kTicksPerSecond)))
        c.Fail("a frame length out of range");
      step.frameSeconds = static_cast<double>(ticks) / kTicksPerSecond;
      return 0;
    }
    case kButton: {
      const std::uint64_t index = c.Varint("a button");
      if (c.ok() && index >= kMaxButton) c.Fail("a button index of " + std::to_string(index));
      press(ReplayPress::Button, static_cast<std::uint32_t>(index));
      return 0;
    }
    case kBack:
      press(ReplayPress::Back);
      return 0;
    case kConfirm:
      press(ReplayPress::Confirm);
      return 0;
    case kPause:
      press(ReplayPress::Pause);
      return 0;
    case kResume:
      press(ReplayPress::Resume);
      return 0;
    default:
      c.Fail("an unknown input " + std::to_string(code));
      return 0;
  }
}

}  // namespace

// ============================================================================ [steps]

void ReplayStepWriter::FlushRun() {
  // A count of zero is refused when read, so nothing is written before the first frame.
  if (run_ == 0) return;
  out_.push_back(static_cast<char>(kFrames));
  PutVarint(out_, static_cast<std::uint64_t>(run_));
  run_ = 0;
}

void ReplayStepWriter::Add(const ReplayStep& step) {
  // The first frame writes its length and joystick whatever they are, so the stream does not lean
  // on the reader's starting values.
  const bool secondsChanged = first_ || step.frameSeconds != frameSeconds_;
  const bool stickChanged =
      first_ || step.hasStick != hasStick_ || (step.hasStick && (step.stickX != x_ || step.stickY != y_));
  ++frames_;
  // A frame just like the last, with no presses, only lengthens the run: a hundred such frames
  // cost no more than a one-byte count.
  if (!secondsChanged && !stickChanged && step.events.empty()) {
    ++run_;
    return;
  }
  // The finished run must be written first, because the operations below take effect from the next
  // count of frames on.
  FlushRun();
  if (secondsChanged) {
    const double ticks = std::round(step.frameSeconds * kTicksPerSecond);
    // The short form is used only if dividing gives back the very same double, as playback must
    // use the exact length. 0.0167 passes as 167 ticks; 1/60 rounds to 167 too, but 0.0167 is not
    // 1/60, so it is kept as eight bytes.
    if (ticks >= 1 && ticks <= kTicksPerSecond && ticks / kTicksPerSecond == step.frameSeconds) {
      out_.push_back(static_cast<char>(kTicks));
      PutVarint(out_, static_cast<std::uint64_t>(ticks));
    } else {
      out_.push_back(static_cast<char>(kSeconds));
      PutFixed(out_, std::bit_cast<std::uint64_t>(step.frameSeconds), 8);
    }
  }
  if (stickChanged) {
    if (step.hasStick) {
      out_.push_back(static_cast<char>(kStick));
      out_.push_back(static_cast<char>(step.stickX));
      out_.push_back(static_cast<char>(step.stickY));
    } else {
      out_.push_back(static_cast<char>(kNoStick));
    }
  }
  for (const ReplayEvent& e : step.events) {
    // Indexed by the value of ReplayPress, so the two orders must agree.
    static constexpr Op kCodes[] = {kButton, kBack, kConfirm, kPause, kResume};
    const auto code =
        static_cast<std::uint8_t>(kCodes[static_cast<int>(e.press)] | (e.inFrame ? kInFrame : 0));
    out_.push_back(static_cast<char>(code));
    if (e.press == ReplayPress::Button) PutVarint(out_, e.index);
  }
  first_ = false;
  frameSeconds_ = step.frameSeconds;
  hasStick_ = step.hasStick;
  x_ = step.stickX;
  y_ = step.stickY;
  // This frame opens the new run; its count is written when something changes or at Finish.
  run_ = 1;
}

// Hands the bytes over by moving them out, so call it once, after the last Add.
std::string ReplayStepWriter::Finish() {
  FlushRun();
  return std::move(out_);
}

bool ReplayStepReader::Next(ReplayStep& step) {
  // Inside a run no bytes are read: the length and joystick carry over in current_ from the
  // operations before the count.
  if (runLeft_ > 0) {
    --runLeft_;
    step = current_;
    current_.events.clear();  // a run's presses belong to its first frame
    return true;
  }
  // A new cursor starts at the first unread byte, so its position is relative and is added to at_
  // below.
  Cursor c(in_.substr(at_));
  while (!c.atEnd()) {
    const std::uint64_t n = ReadOp(c, current_);
    if (!c.ok()) break;
    if (n > 0) {
      at_ += c.at();
      // For a count of 5, one frame is given now and four are left.
      runLeft_ = static_cast<std::int64_t>(n) - 1;
      step = current_;
      current_.events.clear();
      return true;
    }
  }
  // Reached at the end, or on a broken operation. Jumping to the end makes later calls return
  // false as well.
  at_ = in_.size();
  return false;
}

// Adds up the counts without unrolling the runs, so the work follows the size of the stream and
// not the number of frames.
CheckedSteps CheckSteps(std::string_view inputs) {
  CheckedSteps result;
  Cursor c(inputs);
  ReplayStep step;
  bool pending = false;  // presses or changes not yet followed by a count of frames
  while (!c.atEnd() && c.ok()) {
    const std::uint64_t n = ReadOp(c, step);
    if (!c.ok()) break;
    if (n == 0) {
      pending = true;
      // Keeps a stream of presses with no frame after them from growing the list without bound;
      // exactly 4096 still pass.
      if (step.events.size() > 4096) c.Fail("more than 4096 presses in one frame");
      continue;
    }
    step.events.clear();
    pending = false;
    result.frames += static_cast<std::int64_t>(n);
    // Tested after each addition: one count is at most 1,000,000,000, so the sum stays far inside
    // 64 bits.
    if (result.frames > kMaxFrames) c.Fail("more than " + std::to_string(kMaxFrames) + " frames");
  }
  // Input written after the last count belongs to no frame and would never be played.
  if (c.ok() && pending) c.Fail("inputs after the last frame");
  // The position counts from the start of the inputs, not of the file, and lies after the last
  // byte read.
  if (!c.ok()) result.error = "its inputs are broken at byte " + std::to_string(c.at()) + ": " + c.error();
  return result;
}

// ============================================================================ [file]

std::string EncodeReplay(const Replay& r) {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kReplayFormat));
  PutText(out, r.version);
  PutFixed(out, r.dataChecksum, 8);
  PutFixed(out, r.seed, 8);
  PutText(out, r.arena);
  PutText(out, r.nowUtc);
  PutText(out, r.adFill);
  PutText(out, r.adLatency);
  // Bit 0 is adsPlayThrough and bit 1 watchAdsToEnd, so the byte is 0 to 3.
  out.push_back(static_cast<char>((r.adsPlayThrough ? 1 : 0) | (r.watchAdsToEnd ? 2 : 0)));
  PutVarint(out, r.prefs.size());
  for (const ReplayPref& p : r.prefs) {
    PutText(out, p.key);
    out.push_back(p.isText ? 1 : 0);
    if (p.isText)
      PutText(out, p.text);
    else
      PutFixed(out, static_cast<std::uint32_t>(p.number), 4);
  }
  PutVarint(out, static_cast<std::uint64_t>(r.frames));
  PutText(out, r.inputs);
  PutVarint(out, r.checkpointEvery);
  PutVarint(out, r.checkpoints.size());
  for (std::uint64_t h : r.checkpoints) PutFixed(out, h, 8);
  PutFixed(out, r.finalHash, 8);
  // The hash covers everything so far, magic and format included, and is worked out before its own
  // four bytes are appended.
  PutFixed(out, Fnv32(out), 4);
  return out;
}

DecodedReplay DecodeReplay(std::string_view bytes) {
  DecodedReplay result;
  if (!bytes.starts_with(kMagic)) {
    result.error = "not a replay file (it does not begin with \"crumble-replay\")";
    return result;
  }
  // At least 20 bytes: magic, format and checksum. The indexing and the cut of the last four bytes
  // below depend on it.
  if (bytes.size() < kMagic.size() + 1 + 4) {
    result.error = "a damaged replay file: it is cut short";
    return result;
  }
  const auto format = static_cast<std::uint8_t>(bytes[kMagic.size()]);
  // Tested before the checksum, so that a file of another format is named as such and not called
  // damaged.
  if (format != kReplayFormat) {
    result.error = "a replay of format " + std::to_string(format) + "; this program reads format " +
                   std::to_string(kReplayFormat);
    return result;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Cursor tail(bytes.substr(bytes.size() - 4));
  if (tail.Fixed(4, "the checksum") != Fnv32(body)) {
    result.error = "a damaged replay file: its checksum does not match its contents";
    return result;
  }
  Cursor c(body.substr(kMagic.size() + 1));
  Replay r;
  r.version = c.Text(kMaxShortText, "the version");
  r.dataChecksum = c.Fixed(8, "the data checksum");
  r.seed = c.Fixed(8, "the seed");
  r.arena = c.Text(kMaxShortText, "the arena");
  r.nowUtc = c.Text(kMaxShortText, "the clock");
  r.adFill = c.Text(kMaxShortText, "the ad fill");
  r.adLatency = c.Text(kMaxShortText, "the ad latency");
  const std::uint64_t flags = c.Fixed(1, "the flags");
  if (flags > 3) c.Fail("unknown flags");
  r.adsPlayThrough = (flags & 1) != 0;
  r.watchAdsToEnd = (flags & 2) != 0;
  const std::uint64_t prefs = c.Varint("the profile");
  if (c.ok() && prefs > kMaxPrefs) c.Fail("a profile of " + std::to_string(prefs) + " values");
  // Stops at the first failure instead of running on to the stated count.
  for (std::uint64_t i = 0; c.ok() && i < prefs; ++i) {
    ReplayPref p;
    p.key = c.Text(kMaxKey, "a profile key");
    const std::uint64_t kind = c.Fixed(1, "a profile value");
    if (kind > 1) c.Fail("a profile value of an unknown kind");
    p.isText = kind == 1;
    if (p.isText)
      p.text = c.Text(kMaxPrefText, "a profile value");
    else
      p.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.Fixed(4, "a profile value")));
    r.prefs.push_back(std::move(p));
  }
  const std::uint64_t frames = c.Varint("the frame count");
  r.inputs = c.Text(body.size(), "the inputs");
  r.checkpointEvery = static_cast<std::uint32_t>(c.Varint("the checkpoint spacing"));
  const std::uint64_t checkpoints = c.Varint("the checkpoints");
  if (c.ok() && (r.checkpointEvery == 0 || r.checkpointEvery > 1'000'000))
    c.Fail("a checkpoint spacing out of range");
  if (c.ok() && frames > static_cast<std::uint64_t>(kMaxFrames))
    c.Fail("a count of " + std::to_string(frames) + " frames");
  // The spacing was tested above: a zero has already made c.ok() false, so the division is not
  // reached. Only full spacings have a checkpoint: 1000 frames at 300 apart need 3.
  if (c.ok() && checkpoints != frames / r.checkpointEvery) c.Fail("the checkpoints do not match the frames");
  for (std::uint64_t i = 0; c.ok() && i < checkpoints; ++i)
    r.checkpoints.push_back(c.Fixed(8, "a checkpoint"));
  r.finalHash = c.Fixed(8, "the final state");
  // Leftover bytes mean that the fields were not laid out as read here.
  if (c.ok() && !c.atEnd()) c.Fail("bytes after the end");
  if (!c.ok()) {
    result.error = "a damaged replay file: " + c.error();
    return result;
  }
  r.frames = static_cast<std::int64_t>(frames);
  const CheckedSteps steps = CheckSteps(r.inputs);
  if (!steps.error.empty()) {
    result.error = "a damaged replay file: " + steps.error;
    return result;
  }
  // The stated count must match the stream itself; the checkpoints were checked against the stated
  // one.
  if (steps.frames != r.frames) {
    result.error = "a damaged replay file: its inputs hold " + std::to_string(steps.frames) +
                   " frames, not " + std::to_string(r.frames);
    return result;
  }
  // Set only after every check has passed, so a result that holds a replay has no error.
  result.replay = std::move(r);
  return result;
}

}  // namespace crumble::app
