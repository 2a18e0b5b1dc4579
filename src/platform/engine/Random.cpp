#include "platform/engine/Random.h"

#include <array>

namespace crumble {
namespace {

// The generator's step only shifts, rotates and exclusive-ors its 128 bits of state: it is a linear
// map over them, and so is any number of steps. A jump of 2^k steps is kept as a table of what each
// 4-bit piece of the state contributes to the state 2^k steps on, so that it costs 32 look-ups
// whatever k is.
using State = std::array<std::uint32_t, 4>;

constexpr int kFirstJump = 4;  // the smallest jump tabled: 2^4 steps (fewer are stepped)
constexpr int kLastJump = 11;  // the largest: 2^11 steps; more are made of it again and again
constexpr int kPieces = 32;    // 4-bit pieces of the state
constexpr int kDigits = 2;     // base-16 digits of a jump, past the stepped one, that have tables

// A piece's contribution, as the state's two 64-bit halves (words 0 and 1, then 2 and 3).
struct Half2 {
  std::uint64_t low, high;
};
using JumpTable = std::array<std::array<Half2, 16>, kPieces>;

}  // namespace

struct Random::JumpTables {
  // [piece][value]: where the piece's bits `value` (the rest of the state zero) are after 2^kLastJump
  // steps; a jump of 4,096 steps or more is made of it again and again.
  JumpTable largest{};
  // [digit][v - 1]: the same for v * 16^(digit + 1) steps, v from 1 to 15: a jump of fewer than 4,096
  // steps is then at most two look-ups of tables, whatever its bits.
  std::array<std::array<JumpTable, 15>, kDigits> digits{};

  JumpTables() noexcept {
    // The images of the 128 single bits after 2^k steps, for k from 0 up.
    std::array<State, 128> column{};
    for (int j = 0; j < 128; ++j) {
      std::uint32_t s[4] = {0, 0, 0, 0};
      s[j / 32] = 1u << (j % 32);
      Step(s, 1);
      column[static_cast<std::size_t>(j)] = {s[0], s[1], s[2], s[3]};
    }
    for (int k = 0; k <= kLastJump; ++k) {
      if (k == kLastJump) Tabulate(column, largest);
      if (k == kFirstJump || k == 2 * kFirstJump) {
        // v times the jump of 16^(digit + 1) steps, for each v.
        auto& tables = digits[static_cast<std::size_t>(k / kFirstJump - 1)];
        std::array<State, 128> times = column;
        for (std::size_t v = 0; v < 15; ++v) {
          if (v > 0)
            for (std::size_t j = 0; j < 128; ++j) times[j] = Apply(column, times[j]);
          Tabulate(times, tables[v]);
        }
      }
      // Twice the jump: each bit's image, jumped again.
      std::array<State, 128> doubled{};
      for (std::size_t j = 0; j < 128; ++j) doubled[j] = Apply(column, column[j]);
      column = doubled;
    }
  }

  static State Apply(const std::array<State, 128>& column, const State& v) noexcept {
    State r{};
    for (std::size_t j = 0; j < 128; ++j)
      if ((v[j / 32] >> (j % 32)) & 1u)
        for (std::size_t w = 0; w < 4; ++w) r[w] ^= column[j][w];
    return r;
  }

  static void Tabulate(const std::array<State, 128>& column, JumpTable& out) noexcept {
    for (std::size_t piece = 0; piece < kPieces; ++piece)
      for (std::size_t value = 0; value < 16; ++value) {
        State r{};
        for (std::size_t b = 0; b < 4; ++b)
          if ((value >> b) & 1u)
            for (std::size_t w = 0; w < 4; ++w) r[w] ^= column[piece * 4 + b][w];
        out[piece][value] = {r[0] | (static_cast<std::uint64_t>(r[1]) << 32),
                             r[2] | (static_cast<std::uint64_t>(r[3]) << 32)};
      }
  }
};

namespace {

void JumpBy(const JumpTable& table, std::uint32_t (&s)[4]) noexcept {
  const std::uint64_t low = s[0] | (static_cast<std::uint64_t>(s[1]) << 32);
  const std::uint64_t high = s[2] | (static_cast<std::uint64_t>(s[3]) << 32);
  std::uint64_t r0 = 0, r1 = 0;
  for (std::size_t piece = 0; piece < kPieces / 2; ++piece) {
    const Half2& a = table[piece][(low >> (4 * piece)) & 15u];
    const Half2& b = table[piece + kPieces / 2][(high >> (4 * piece)) & 15u];
    r0 ^= a.low ^ b.low;
    r1 ^= a.high ^ b.high;
  }
  s[0] = static_cast<std::uint32_t>(r0);
  s[1] = static_cast<std::uint32_t>(r0 >> 32);
  s[2] = static_cast<std::uint32_t>(r1);
  s[3] = static_cast<std::uint32_t>(r1 >> 32);
}

std::uint64_t SplitMix(std::uint64_t& x) noexcept {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) noexcept {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

void Random::Jump(std::uint64_t draws) noexcept {
  // Steps commute, so the pieces of the count can be taken in any order.
  static const JumpTables jumps;  // made on the first jump
  Step(s_, draws & ((1u << kFirstJump) - 1));
  for (std::size_t digit = 0; digit < static_cast<std::size_t>(kDigits); ++digit)
    if (const std::uint64_t v = (draws >> (kFirstJump * (digit + 1))) & 15u; v > 0)
      JumpBy(jumps.digits[digit][v - 1], s_);
  for (std::uint64_t big = draws >> (kLastJump + 1); big > 0; --big) {
    JumpBy(jumps.largest, s_);
    JumpBy(jumps.largest, s_);
  }
}

int Random::Range(int a, int b) noexcept {
  if (b <= a) return a;
  const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps every value equally likely.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
  std::uint32_t r;
  do r = NextU32();
  while (r > limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + r % span);
}

}  // namespace crumble
