// ParticleEffects: what each particle effect looks like, worked out afresh every frame from its
// play state alone (ParticleSystem.h: kind, start time, duration, loop), so nothing is simulated or
// stored between frames and a replay looks the same.
//
// Kinds: "dust" (puffs that swell, rise and shrink at the feet), "land" (a ring of dust thrown
// out), "trail" (streaks left above a faller, while playing), "splash" (water drops thrown up and
// falling back), "spawn" (sparkles spiralling up), "confetti" (flakes of six colours fluttering
// down); any other kind draws as dust. The effect's object places it and its scale sizes it.
// Units: world units, seconds of game time.
// Not here: GPU work (the scene renderer draws each particle with the mesh of its shape).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace crumble {
class ParticleSystem;
}

namespace crumble::desktop {

enum class ParticleShape : std::uint8_t { Ball, Cube, Flake };

struct Particle {
  ParticleShape shape;
  Mat4 model;  // unit shape to world
  Vec4 color;
};

// Appends the particles of a playing effect at game time `now`.
void EmitParticles(const ParticleSystem& effect, float now, std::vector<Particle>& out);

}  // namespace crumble::desktop
