#include "platform/desktop/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace crumble::desktop {
namespace {

struct ShapeCase {
  const char* name;
  MeshRef mesh;
  Vec3 boundsMin, boundsMax;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

const float kRoot3 = std::sqrt(3.0f);

// Each shape's extent follows its parameters, and every face turns its normal (and its winding)
// outwards: a face seen from inside would be culled away or lit from the wrong side.
class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, BoundsFollowTheParameters) {
  const MeshData data = BuildMesh(*GetParam().mesh);
  ASSERT_FALSE(data.empty());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(data.boundsMin[axis], GetParam().boundsMin[axis], 1e-3f) << "axis " << axis;
    EXPECT_NEAR(data.boundsMax[axis], GetParam().boundsMax[axis], 1e-3f) << "axis " << axis;
  }
}

TEST_P(ShapeTest, FacesPointOutwardsWithMatchingWinding) {
  const MeshData data = BuildMesh(*GetParam().mesh);
  const Vec3 center = (data.boundsMin + data.boundsMax) * 0.5f;
  for (std::size_t i = 0; i < data.vertices.size(); i += 3) {
    const MeshVertex &a = data.vertices[i], &b = data.vertices[i + 1], &c = data.vertices[i + 2];
    EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
    const Vec3 wound = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    EXPECT_GT(glm::dot(wound, a.normal), 0.99f) << "triangle " << i / 3;
    const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    EXPECT_GE(glm::dot(a.normal, centroid - center), -1e-4f) << "triangle " << i / 3 << " faces inwards";
  }
}

// Drawn over shared corners, every triangle keeps its corners, its winding and, on the corner its
// flat attributes come from (the last), its own normal, tint and part: a face lit from another face's
// corner would show the wrong shade.
TEST_P(ShapeTest, SharedCornersKeepEachTriangleItsOwnFace) {
  const MeshData data = BuildMesh(*GetParam().mesh);
  const SharedMesh shared = ShareCorners(data.vertices);
  ASSERT_EQ(shared.indices.size(), data.vertices.size());
  for (std::size_t i = 0; i < data.vertices.size(); i += 3) {
    const MeshVertex* own = &data.vertices[i];
    const MeshVertex* drawn[3];
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_LT(shared.indices[i + k], shared.vertices.size());
      drawn[k] = &shared.vertices[shared.indices[i + k]];
    }
    // The same corners in the same turning order, started anywhere.
    bool sameCorners = false;
    for (std::size_t r = 0; r < 3; ++r)
      sameCorners = sameCorners || (drawn[0]->position == own[r].position &&
                                    drawn[1]->position == own[(r + 1) % 3].position &&
                                    drawn[2]->position == own[(r + 2) % 3].position);
    EXPECT_TRUE(sameCorners) << "triangle " << i / 3;
    EXPECT_EQ(drawn[2]->normal, own->normal) << "triangle " << i / 3;
    EXPECT_EQ(drawn[2]->tint, own->tint) << "triangle " << i / 3;
    EXPECT_EQ(drawn[2]->part, own->part) << "triangle " << i / 3;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"box", MakeMesh("b", BoxShape{Vec3(2, 1, 4)}), {-1, -0.5f, -2}, {1, 0.5f, 2}},
        // Pointy-topped like the physics prism: a corner along +z, flat sides facing ±x.
        ShapeCase{"hexPrism",
                  MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .bevel = 0.1f}),
                  {-kRoot3 / 2, -0.25f, -1},
                  {kRoot3 / 2, 0.25f, 1}},
        // The game's tiles: modelled z-up with a corner along y and the top face at the origin.
        ShapeCase{
            "hexPrismImported",
            MakeMesh("h",
                     HexPrismShape{
                         .radius = 1, .height = 0.5f, .upAxis = 2, .cornerAxis = 1, .topAtOrigin = true}),
            {-kRoot3 / 2, -1, -0.5f},
            {kRoot3 / 2, 1, 0}},
        ShapeCase{"cone",
                  MakeMesh("k", ConeShape{.radius = 0.5f, .height = 2}),
                  {-0.5f, -1, -0.5f},
                  {0.5f, 1, 0.5f}},
        ShapeCase{"capsule",
                  MakeMesh("c", CapsuleShape{.radius = 0.5f, .height = 3, .segments = 16}),
                  {-0.5f, -1.5f, -0.5f},
                  {0.5f, 1.5f, 0.5f}},
        ShapeCase{"sphere", MakeMesh("s", SphereShape{.radius = 2, .segments = 8}), {-2, -2, -2}, {2, 2, 2}},
        ShapeCase{
            "cylinder", MakeMesh("y", CylinderShape{.radius = 1, .height = 2}), {-1, -1, -1}, {1, 1, 1}},
        ShapeCase{"arrow",
                  MakeMesh("a", ArrowShape{.radius = 0.3f, .height = 0.5f}),
                  {-0.3f, -0.25f, -0.3f},
                  {0.3f, 0.25f, 0.3f}},
        ShapeCase{"disc", MakeMesh("d", DiscShape{.radius = 1}), {-1, 0, -1}, {1, 0, 1}},
        ShapeCase{"ring", MakeMesh("r", RingShape{.radius = 1, .inner = 0.6f}), {-1, 0, -1}, {1, 0, 1}},
        ShapeCase{"plane", MakeMesh("p", PlaneShape{.width = 4, .depth = 6}), {-2, 0, -3}, {2, 0, 3}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(HexPrismTest, TheFourVariantsLookDifferentButShareTheirOutline) {
  std::vector<MeshData> variants;
  for (int v = 0; v < 4; ++v) {
    const MeshData data = BuildMesh(*MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .variant = v}));
    EXPECT_NEAR(data.boundsMin.z, -1.0f, 1e-4f) << "variant " << v;
    EXPECT_NEAR(data.boundsMax.x, kRoot3 / 2, 1e-4f) << "variant " << v;
    EXPECT_NEAR(data.boundsMin.y, -0.25f, 1e-4f) << "variant " << v;
    variants.push_back(data);
  }
  const auto same = [](const MeshData& a, const MeshData& b) {
    if (a.vertices.size() != b.vertices.size()) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
      if (glm::length(a.vertices[i].position - b.vertices[i].position) > 1e-5f) return false;
    return true;
  };
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      EXPECT_FALSE(same(variants[a], variants[b])) << "variants " << a << " and " << b;
}

// The renderer leaves a tile's last triangles out when the camera is above them: they must be exactly
// the bottom face, in whatever frame the tile is modelled.
TEST(HexPrismTest, TheUndersideIsTheBottomFaceAndComesLast) {
  struct Frame {
    const char* name;
    MeshRef mesh;
    Vec3 down;
  };
  const Frame frames[] = {
      {"plain", MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .variant = 3}), {0, -1, 0}},
      {"imported",
       MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .upAxis = 2, .cornerAxis = 1}),
       {0, 0, -1}},
  };
  for (const Frame& f : frames) {
    const MeshData data = BuildMesh(*f.mesh);
    ASSERT_GT(data.undersideTriangles, 0u) << f.name;
    const std::size_t first = data.triangleCount() - data.undersideTriangles;
    for (std::size_t t = 0; t < data.triangleCount(); ++t) {
      const bool facesDown = glm::dot(data.vertices[t * 3].normal, f.down) > 0.999f;
      EXPECT_EQ(facesDown, t >= first) << f.name << " triangle " << t;
    }
  }
}

// The floor is most of what is drawn: a tile's faces meet at its corners, and sharing them must find
// them (a missed corner, say -0 against 0, only costs a vertex, but a tile's worth is felt).
TEST(HexPrismTest, TilesShareMostOfTheirCorners) {
  for (int v = 0; v < 4; ++v) {
    const MeshData data = BuildMesh(*MakeMesh(
        "h", HexPrismShape{.radius = 1, .height = 0.5f, .variant = v, .upAxis = 2, .cornerAxis = 1}));
    // Per face, the corners come to more than one a triangle; shared, to fewer.
    EXPECT_LT(ShareCorners(data.vertices).vertices.size(), data.triangleCount()) << "variant " << v;
  }
}

// Whether `p` is inside the closed surface: a ray from it crosses the surface an odd number of times.
bool Inside(const MeshData& data, Vec3 p) {
  const Vec3 dir = glm::normalize(Vec3(0.3127f, 0.8314f, 0.4591f));  // along no face or edge
  int crossings = 0;
  for (std::size_t i = 0; i + 2 < data.vertices.size(); i += 3) {
    const Vec3 a = data.vertices[i].position, e1 = data.vertices[i + 1].position - a,
               e2 = data.vertices[i + 2].position - a;
    const Vec3 h = glm::cross(dir, e2);
    const float det = glm::dot(e1, h);
    if (std::abs(det) < 1e-9f) continue;
    const Vec3 s = p - a;
    const float u = glm::dot(s, h) / det;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    if (u < 0 || v < 0 || u + v > 1) continue;
    if (glm::dot(e2, q) / det > 0) ++crossings;
  }
  return crossings % 2 == 1;
}

// What a mesh offers to hide things behind it must be solid all through: its corners, each pulled in a
// hair towards their middle, lie inside the mesh (a tile's raised top is left out, not guessed at), and
// a sheet, seen from one side only, offers nothing.
TEST(MeshBuilderTest, TheOccluderLiesWithinTheSolid) {
  const struct {
    const char* name;
    MeshRef mesh;
    bool solid;
  } cases[] = {
      {"box", MakeMesh("b", BoxShape{Vec3(2, 1, 4)}), true},
      {"tile", MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .bevel = 0.1f}), true},
      {"thick bevel", MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .variant = 1}), true},
      {"dome", MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .variant = 2}), true},
      {"plateau", MakeMesh("h", HexPrismShape{.radius = 1, .height = 0.5f, .bevel = 0.2f, .variant = 3}),
       true},
      {"imported plateau",
       MakeMesh(
           "h",
           HexPrismShape{
               .radius = 1, .height = 0.5f, .variant = 3, .upAxis = 2, .cornerAxis = 1, .topAtOrigin = true}),
       true},
      {"capsule", MakeMesh("c", CapsuleShape{.radius = 0.5f, .height = 3, .segments = 8}), true},
      {"cylinder", MakeMesh("y", CylinderShape{.radius = 1, .height = 2}), true},
      {"disc", MakeMesh("d", DiscShape{.radius = 1}), false},
      {"ring", MakeMesh("r", RingShape{.radius = 1, .inner = 0.6f}), false},
      {"plane", MakeMesh("p", PlaneShape{.width = 4, .depth = 6}), false},
  };
  for (const auto& c : cases) {
    const MeshData data = BuildMesh(*c.mesh);
    if (!c.solid) {
      EXPECT_TRUE(data.occluder.empty()) << c.name;
      continue;
    }
    ASSERT_GE(data.occluder.size(), 4u) << c.name;
    Vec3 middle(0.0f);
    for (const Vec3& p : data.occluder) middle += p;
    middle /= static_cast<float>(data.occluder.size());
    for (const Vec3& p : data.occluder)
      EXPECT_TRUE(Inside(data, glm::mix(p, middle, 0.01f)))
          << c.name << " corner " << p.x << "," << p.y << "," << p.z;
  }
}

TEST(MeshBuilderTest, ShapesWithNothingToBuildAreEmpty) {
  EXPECT_TRUE(BuildMesh(*MakeMesh("x")).empty()) << "a name alone";
  EXPECT_TRUE(BuildMesh(*MakeMesh("x", FigureShape{})).empty()) << "a figure is posed, not built";
}

// The scene builds each distinct shape once: equal shapes must share a key whatever their names, and
// any size that changes the triangles must change the key.
TEST(MeshBuilderTest, ShapeKeysTellApartWhatBuildsDifferently) {
  const std::string box = ShapeKey(*MakeMesh("a", BoxShape{Vec3(1, 2, 3)}));
  EXPECT_EQ(box, ShapeKey(*MakeMesh("b", BoxShape{Vec3(1, 2, 3)})));
  const MeshRef differ[] = {
      MakeMesh("a", BoxShape{Vec3(1, 2, 4)}),
      MakeMesh("a", CylinderShape{.radius = 1, .height = 2}),
      MakeMesh("a", ConeShape{.radius = 1, .height = 2}),
  };
  for (const MeshRef& m : differ) EXPECT_NE(ShapeKey(*m), box) << m->shape.index();
  EXPECT_NE(ShapeKey(*differ[1]), ShapeKey(*differ[2])) << "the same numbers in another shape";
  EXPECT_NE(ShapeKey(*MakeMesh("h", HexPrismShape{.variant = 1})),
            ShapeKey(*MakeMesh("h", HexPrismShape{.variant = 2})));
  EXPECT_EQ(ShapeKey(*MakeMesh("r", RingShape{.radius = 1})),
            ShapeKey(*MakeMesh("r", RingShape{.radius = 1, .inner = 0.7f})))
      << "an unset inner radius is radius × 0.7";
}

}  // namespace
}  // namespace crumble::desktop
