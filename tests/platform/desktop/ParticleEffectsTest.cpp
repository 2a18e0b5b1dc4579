/*
 * Samples particle effects at chosen times and checks how many particles show, where they are and
 * whether the picture repeats. The fixture places a ParticleSystem in its World and plays it, then
 * EmitParticles fills a list for the time asked. No test advances the World: the time passed in is
 * all that changes between two samples.
 */
#include "platform/desktop/ParticleEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/World.h"

namespace crumble::desktop {
namespace {

class ParticleEffectsTest : public ::testing::Test {
 protected:
  World world;
  ParticleSystem& Effect(const std::string& kind, float duration, bool loop,
                         Vec3 at = Vec3(5.0f, 2.0f, -3.0f)) {
    GameObject& o = world.CreateObject(kind);
    o.transform().SetPosition(at);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.kind = kind;
    ps.duration = duration;
    ps.loop = loop;
    ps.Play();
    return ps;
  }
  static std::vector<Particle> At(const ParticleSystem& ps, float now) {
    std::vector<Particle> out;
    // Each sample starts from an empty list, so sizes and averages belong to one moment only.
    EmitParticles(ps, now, out);
    return out;
  }
  // glm matrices are stored by column, and the fourth column holds the translation.
  static Vec3 Where(const Particle& p) { return Vec3(p.model[3]); }
};

TEST_F(ParticleEffectsTest, EveryKindShowsAroundItsObject) {
  for (const char* kind : {"dust", "land", "trail", "splash", "spawn", "confetti", "sparkles"}) {
    const ParticleSystem& ps = Effect(kind, 1.0f, true);
    const std::vector<Particle> shown = At(ps, 0.3f);
    EXPECT_GE(shown.size(), 5u) << kind;
    for (const Particle& p : shown) EXPECT_LT(glm::length(Where(p) - Vec3(5.0f, 2.0f, -3.0f)), 16.0f) << kind;
  }
}

TEST_F(ParticleEffectsTest, AOneOffEffectIsGoneAtTheEndOfItsDuration) {
  for (const char* kind : {"dust", "land", "splash", "spawn"}) {
    const ParticleSystem& ps = Effect(kind, 0.5f, false);
    EXPECT_FALSE(At(ps, 0.2f).empty()) << kind;
    // The end is exclusive: with a duration of 0.5, a sample at exactly 0.5 is already empty.
    EXPECT_TRUE(At(ps, 0.5f).empty()) << kind;
  }
}

TEST_F(ParticleEffectsTest, SplashDropsRiseThenFallBack) {
  const ParticleSystem& ps = Effect("splash", 1.5f, false, Vec3(0.0f));
  const auto meanHeight = [&](float now) {
    const std::vector<Particle> drops = At(ps, now);
    float sum = 0;
    for (const Particle& p : drops) sum += Where(p).y;
    // With no drops this is 0 / 0, a NaN, and both comparisons below then fail.
    return sum / static_cast<float>(drops.size());
  };
  EXPECT_GT(meanHeight(0.3f), 1.0f);
  EXPECT_LT(meanHeight(1.3f), meanHeight(0.3f));
}

TEST_F(ParticleEffectsTest, TheSameMomentLooksTheSame) {
  const ParticleSystem& ps = Effect("confetti", 2.0f, true);
  const std::vector<Particle> a = At(ps, 0.7f), b = At(ps, 0.7f);
  ASSERT_EQ(a.size(), b.size());
  // Comparing by index means the order must repeat too, not just the set of particles.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].model, b[i].model);
}

}  // namespace
}  // namespace crumble::desktop
