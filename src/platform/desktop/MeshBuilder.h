// MeshBuilder: turns a procedural Mesh description (Rendering.h) into triangles on the CPU, for the
// desktop renderer to upload. Low-poly and flat-shaded: every triangle carries its own face normal.
//
// Shapes and their parameters (object-local world units, all optional):
//   "box"       sizeX, sizeY, sizeZ (1 each; "size" sets all three), centred on the origin
//   "hexPrism"  radius 0.5 (centre to corner), height 0.25 (or "thickness"), bevel (radius × 0.12),
//               variant 0..3 (else chamfer 1 gives variant 3, 0 variant 0); pointy-topped like the
//               physics prism (a corner along +z), centred on the origin. An imported tile's frame:
//               upAxis (1: y) and cornerAxis (2: z) name the axes the prism's up and corner lie on
//               (0 x, 1 y, 2 z); topAtOrigin 1 puts the top face at 0 instead of the centre; the
//               bottom face comes last, as the mesh's underside (MeshData)
//   "capsule"   radius 0.5, height 2 (tip to tip, along y), centred; segments 10 around, rings 3
//               per cap (fewer for small or many things)
//   "sphere"    radius 0.5; segments 12, rings 4 per half
//   "cylinder"  radius 0.5, height 1, along y, centred
//   "disc"      radius 0.5, segments 12: flat, facing +y at y = 0 (a cylinder's top alone)
//   "ring"      radius 0.5, inner (radius × 0.7), segments 24: a flat band between the two radii,
//               facing +y at y = 0
//   "plane"     sizeX 10, sizeZ 10 (or "width", "depth"), facing +y at y = 0 (with "waves" 1 the
//               renderer draws it as water instead)
//   "arrow"     radius 0.3, height 0.5 (or "size" across): a cone pointing down (-y) with a short
//               shaft, centred
//   "cone"      radius 0.5, height 1, tip up (+y), centred
// An unknown or empty shape gives no triangles. "figure" and "stickFigure" are not built here
// (FigurePose.h).
// Each vertex has a tint (multiplies the material colour: darker sides, dark eyes) and a part index:
// the material slot it takes (parts past the renderer's last slot take slot 0).
// Not here: GPU buffers, animation.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

namespace crumble::desktop {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec3 tint;
  float part;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // three per triangle, counter-clockwise seen from outside
  Vec3 boundsMin{0.0f};
  Vec3 boundsMax{0.0f};
  // How many of the last triangles make a flat underside (one plane, facing out): nothing of it can
  // show from a point on the inner side of that plane. The hexagonal prism has one.
  std::size_t undersideTriangles = 0;

  [[nodiscard]] bool empty() const noexcept { return vertices.empty(); }
  [[nodiscard]] std::size_t triangleCount() const noexcept { return vertices.size() / 3; }
};

[[nodiscard]] MeshData BuildMesh(const Mesh& mesh);

// A mesh's triangles over shared corners, for drawing with flat attributes taken from each
// triangle's last vertex (OpenGL's default provoking vertex): the third index of every triangle is a
// vertex with that triangle's own normal, tint and part; its first two are any vertices at its
// other corners' positions. Triangles keep their order and winding. Flat-shaded faces that meet at a
// corner share it, so a hexagonal tile is shaded at about a third of its per-face corners.
struct SharedMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};
[[nodiscard]] SharedMesh ShareCorners(const std::vector<MeshVertex>& triangles);

// Adds triangles to a mesh; each keeps its normal on the side of `outward` (which need not be unit).
class MeshWriter {
 public:
  explicit MeshWriter(MeshData& out) noexcept : out_(out) {}
  Vec3 tint{1.0f};
  float part = 0.0f;
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward);
  // A convex quad a-b-c-d in order around its edge.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward);
  void Finish();  // computes the bounds

 private:
  MeshData& out_;
};

}  // namespace crumble::desktop
