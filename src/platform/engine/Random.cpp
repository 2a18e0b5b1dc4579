#include "platform/engine/Random.h"

namespace crumble {
namespace {

constexpr std::uint32_t Rotl(std::uint32_t x, int k) noexcept {
  return (x << k) | (x >> (32 - k));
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

std::uint32_t Random::NextU32() noexcept {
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

float Random::Value() noexcept {
  // 24 bits of the draw mapped onto [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) noexcept {
  if (!(b > a)) return a;
  const float v = a + (b - a) * Value();
  return v > b ? b : (v < a ? a : v);
}

}  // namespace crumble
