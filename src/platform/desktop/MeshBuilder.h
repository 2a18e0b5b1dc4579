// MeshBuilder: turns a Mesh's shape (Rendering.h) into triangles on the CPU, for the desktop
// renderers to upload. Low-poly and flat-shaded: every triangle carries its own face normal. The
// shapes, their sizes and defaults are described with their types in Rendering.h. An empty shape and
// a figure (posed by its rig, MeshUse.h) give no triangles here.
// Each vertex has a tint (multiplies the material colour: darker sides, dark eyes) and a part index:
// the material slot it takes (parts past the renderer's last slot take slot 0).
// Not here: GPU buffers, animation.
#pragma once

#include <cstdint>
#include <string>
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
  // The corners of a convex part of the solid (all of it when it is convex; the body of a tile
  // under its raised top), which hides what lies behind it; empty when there is none to speak of.
  std::vector<Vec3> occluder;

  [[nodiscard]] bool empty() const noexcept { return vertices.empty(); }
  [[nodiscard]] std::size_t triangleCount() const noexcept { return vertices.size() / 3; }
};

[[nodiscard]] MeshData BuildMesh(const Mesh& mesh);
// A key equal for two meshes exactly when BuildMesh gives them the same triangles (the name aside).
[[nodiscard]] std::string ShapeKey(const Mesh& mesh);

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
