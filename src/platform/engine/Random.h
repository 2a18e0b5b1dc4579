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
  [[nodiscard]] float Range(float a, float b) noexcept;
  // Uniform float in [0, 1].
  [[nodiscard]] float Value() noexcept;
  [[nodiscard]] std::uint32_t NextU32() noexcept;

 private:
  std::uint32_t s_[4];
};

}  // namespace crumble
