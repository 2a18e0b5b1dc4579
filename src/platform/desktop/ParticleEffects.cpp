/*
 * Computes each particle's matrix and colour directly from its index and the effect's age.
 * EmitParticles picks a branch by kind, and each branch hands its particles to `put`, which
 * appends them to `out`. Trail and confetti cycle on periods of their own and ignore duration and
 * loop, while the other kinds run on a progress `t` from 0 to 1. Hash supplies the scatter, which
 * must come out the same on each call or particles would jump between frames.
 */
#include "platform/desktop/ParticleEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Transform.h"

namespace crumble::desktop {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A stable pseudo-random value in [0, 1) for particle `i` of an effect.
float Hash(std::uint32_t i, std::uint32_t salt) {
  std::uint32_t x = i * 0x9E3779B9u ^ (salt * 0x85EBCA6Bu + 0x165667B1u);
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  x *= 0x297A2D39u;
  x ^= x >> 15;
  // Keeps 24 bits, as many as a float holds exactly, so the largest result stays just below 1
  // instead of rounding up to it.
  return static_cast<float>(x & 0xFFFFFFu) / 16777216.0f;
}

}  // namespace

void EmitParticles(const ParticleSystem& ps, float now, std::vector<Particle>& out) {
  const Vec3 origin = ps.transform().position();
  // Only the x scale counts, so particles scale evenly; the floor keeps a zero or negative scale
  // from flattening or mirroring them.
  const float scale = std::max(ps.transform().lossyScale().x, 0.01f);
  const float age = now - static_cast<float>(ps.startTime());
  // The floor keeps the divisions by duration below away from zero.
  const float duration = std::max(ps.duration, 0.05f);
  // Fixed during one play and different for the next, so splash, land and dust scatter anew each
  // time: play 2 started at 1.5 s gives 15838 + 1500 = 17338.
  const auto salt =
      static_cast<std::uint32_t>(ps.playCount() * 7919 + static_cast<std::int64_t>(ps.startTime() * 1000));
  constexpr ParticleShape ball = ParticleShape::Ball, cube = ParticleShape::Cube,
                          flake = ParticleShape::Flake;
  auto put = [&](ParticleShape shape, Vec3 p, float size, Vec4 color, float spin = 0.0f,
                 Vec3 axis = Vec3(0, 1, 0)) {
    // Drops particles that have shrunk to nothing. The size is tested before the effect's scale is
    // applied.
    if (size <= 0.002f) return;
    // Applied to a vertex in reverse: scale, then spin about the particle's own centre, then the
    // move into place.
    Mat4 m = glm::translate(Mat4(1.0f), p);
    if (spin != 0.0f) m = glm::rotate(m, spin, glm::normalize(axis));
    m = glm::scale(m, Vec3(size * scale));
    out.push_back({shape, m, color});
  };
  const std::string& kind = ps.kind;
  if (kind == "trail") {
    // Streaks left above a falling character: each slot cycles, rising relative to the faller.
    for (std::uint32_t i = 0; i < 14; ++i) {
      const float life = 0.6f;
      // Slots are spaced evenly through the cycle: slot 7 of 14 runs 0.3 s ahead, so at age 0 it
      // is already half way up at half size.
      const float t = std::fmod(age + life * static_cast<float>(i) / 14.0f, life) / life;
      const Vec3 jitter((Hash(i, 3) - 0.5f) * 0.5f, 0, (Hash(i, 4) - 0.5f) * 0.5f);
      put(ball, origin + (jitter + Vec3(0, t * 3.0f, 0)) * scale, 0.28f * (1 - t),
          glm::mix(Vec4(1, 1, 1, 1), Vec4(0.7f, 0.9f, 1.0f, 1), t));
    }
    return;
  }
  if (kind == "confetti") {
    const Vec4 colors[] = {{1, 0.3f, 0.35f, 1},     {1, 0.85f, 0.2f, 1},  {0.3f, 0.8f, 1, 1},
                           {0.45f, 0.95f, 0.4f, 1}, {0.85f, 0.45f, 1, 1}, {1, 0.6f, 0.2f, 1}};
    for (std::uint32_t i = 0; i < 120; ++i) {
      const float period = 3.0f + Hash(i, 1) * 2.0f;
      // Each flake has its own period and phase, so the fall from 9 above the origin to 5 below it
      // is filled from the first frame.
      const float t = std::fmod(age + Hash(i, 2) * period, period) / period;
      const float angle = Hash(i, 3) * 2 * kPi;
      const float r = 1.0f + Hash(i, 4) * 9.0f;
      Vec3 p = origin + Vec3(std::cos(angle) * r, 9.0f - t * 14.0f, std::sin(angle) * r) * scale;
      p.x += std::sin(age * 3.0f + static_cast<float>(i)) * 0.4f * scale;
      // The 0.1 keeps the axis from having zero length, which could not be normalised.
      put(flake, p, 0.32f, colors[i % 6], age * (3.0f + Hash(i, 5) * 5.0f) + static_cast<float>(i),
          Vec3(Hash(i, 6) + 0.1f, Hash(i, 7), Hash(i, 8)));
    }
    return;
  }
  // Without loop, `t` stays at 1 once the duration has passed; the sizes that shrink by 1 - t are
  // then 0 and `put` drops them.
  const float t = ps.loop ? std::fmod(age, duration) / duration : std::clamp(age / duration, 0.0f, 1.0f);
  if (kind == "splash") {
    for (std::uint32_t i = 0; i < 22; ++i) {
      const float a = Hash(i, salt) * 2 * kPi, speed = 2.5f + Hash(i, salt + 1) * 3.5f;
      // A drop follows up * tt - 9 * tt²: with `up` at 9 it peaks 2.25 high at tt 0.5 and is back
      // at its starting height at tt 1, when t is about 0.71.
      const float up = 5.0f + Hash(i, salt + 2) * 5.0f, tt = t * 1.4f;
      const Vec3 p =
          origin + Vec3(std::cos(a) * speed * tt, up * tt - 9.0f * tt * tt, std::sin(a) * speed * tt) * scale;
      put(ball, p, 0.35f * (1 - t), i % 3 == 0 ? Vec4(1, 1, 1, 1) : Vec4(0.3f, 0.85f, 0.9f, 1));
    }
    return;
  }
  if (kind == "spawn") {
    for (std::uint32_t i = 0; i < 18; ++i) {
      const float a = static_cast<float>(i) / 18.0f * 2 * kPi + t * 3.0f;
      const float r = 0.6f + t * 0.9f;
      const Vec3 p =
          origin + Vec3(std::cos(a) * r, -0.6f + t * 2.2f + Hash(i, 9) * 0.4f, std::sin(a) * r) * scale;
      const Vec4 c =
          i % 3 == 0 ? Vec4(1, 1, 1, 1) : (i % 3 == 1 ? Vec4(0.3f, 0.9f, 1, 1) : Vec4(1, 0.9f, 0.3f, 1));
      put(cube, p, 0.2f * (1 - t), c, a * 2.0f, Vec3(1, 1, 0));
    }
    return;
  }
  if (kind == "land") {
    for (std::uint32_t i = 0; i < 12; ++i) {
      const float a = static_cast<float>(i) / 12.0f * 2 * kPi + Hash(i, salt) * 0.3f;
      // The square root throws the ring out fast and then slows it: at t 0.25 it has already
      // covered half of its 1.3.
      const float r = 0.3f + std::sqrt(t) * 1.3f;
      const Vec3 p = origin + Vec3(std::cos(a) * r, 0.1f + t * 0.25f, std::sin(a) * r) * scale;
      put(ball, p, 0.38f * (1 - t), Vec4(0.95f, 0.9f, 0.8f, 1));
    }
    return;
  }
  // "dust" and anything unknown: a few puffs that swell, rise and shrink away.
  for (std::uint32_t i = 0; i < 6; ++i) {
    const float a = Hash(i, salt) * 2 * kPi, r = 0.15f + Hash(i, salt + 1) * 0.35f;
    const Vec3 p = origin + Vec3(std::cos(a) * r * (1 + t), t * 0.6f + Hash(i, salt + 2) * 0.2f,
                                 std::sin(a) * r * (1 + t)) *
                                scale;
    // Half a sine wave, peaking at 0.32 when t is about 0.42 and down to 0.02 from about 0.83.
    const float size = 0.3f * std::sin(std::min(t * 1.2f, 1.0f) * kPi) + 0.02f;
    // That remaining 0.02 is above the cut-off in `put`, so the end of the play has to pass 0
    // explicitly.
    put(ball, p, t >= 1.0f ? 0.0f : size, Vec4(0.93f, 0.9f, 0.84f, 1));
  }
}

}  // namespace crumble::desktop
