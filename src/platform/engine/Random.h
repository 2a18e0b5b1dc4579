// The seeded random generator. Every random draw in the game goes through one of these, owned by
// the World, so one seed reproduces a whole run, headless or on the desktop.
//
// Ranges: an integer drawn in [a, b) never equals b; a float drawn in [a, b] may equal either end.
// The sequence depends only on the seed and the calls made (xoshiro128**, no platform library).
#pragma once

#include <cstdint>

namespace crumble {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) noexcept { Seed(seed); }

  void Seed(std::uint64_t seed) noexcept;

  // Uniform integer in [a, b); returns a when b <= a.
  [[nodiscard]] int Range(int a, int b) noexcept;
  // Uniform float in [a, b], both ends included; returns a when b <= a.
  [[nodiscard]] float Range(float a, float b) noexcept {
    if (DrawsOfRange(a, b) == 0) return a;
    const float v = a + (b - a) * Value();
    return v > b ? b : (v < a ? a : v);
  }
  // Uniform float in [0, 1].
  [[nodiscard]] float Value() noexcept {
    // 24 bits of the draw mapped onto [0, 1] with both ends reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
  }
  // How many draws Range(a, b) takes from the generator: none when it gives a without drawing.
  [[nodiscard]] static constexpr std::uint64_t DrawsOfRange(float a, float b) noexcept {
    return b > a ? 1 : 0;
  }
  // Moves on by `draws` draws, as that many NextU32 calls would, without making their values.
  void Discard(std::uint64_t draws) noexcept {
    if (draws >= kJumpFrom) {
      Jump(draws);
      return;
    }
    Step(s_, draws);
  }
  [[nodiscard]] std::uint32_t NextU32() noexcept {
    const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
  }

 private:
  static constexpr std::uint32_t Rotl(std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }
  // NextU32's steps without its output, on copies the loop keeps in registers.
  static void Step(std::uint32_t (&s)[4], std::uint64_t draws) noexcept {
    std::uint32_t s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    for (; draws > 0; --draws) {
      const std::uint32_t t = s1 << 9;
      s2 ^= s0;
      s3 ^= s1;
      s1 ^= s2;
      s0 ^= s3;
      s2 ^= t;
      s3 = Rotl(s3, 11);
    }
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
  }
  // From this many draws on, Discard jumps instead of stepping (Random.cpp).
  static constexpr std::uint64_t kJumpFrom = 32;
  struct JumpTables;
  void Jump(std::uint64_t draws) noexcept;

  std::uint32_t s_[4];
};

}  // namespace crumble
