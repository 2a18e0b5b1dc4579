// Index
// [SECTION] Writer
// [SECTION] Shapes
// [SECTION] Shared corners
// [SECTION] Dispatch
#include "platform/desktop/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>
#include <variant>

#include "platform/desktop/OcclusionGrid.h"

namespace crumble::desktop {

// ---------------------------------------------------------------------------------------------
// [SECTION] Writer
// ---------------------------------------------------------------------------------------------

void MeshWriter::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-12f) return;  // degenerate: nothing to see
  n /= len;
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  out_.vertices.push_back({a, n, tint, part});
  out_.vertices.push_back({b, n, tint, part});
  out_.vertices.push_back({c, n, tint, part});
}

void MeshWriter::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  Triangle(a, b, c, outward);
  Triangle(a, c, d, outward);
}

void MeshWriter::Finish() {
  if (out_.vertices.empty()) return;
  Vec3 lo(1e30f), hi(-1e30f);
  for (const MeshVertex& v : out_.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  out_.boundsMin = lo;
  out_.boundsMax = hi;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Shapes
// ---------------------------------------------------------------------------------------------
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void Box(MeshWriter& w, Vec3 size) {
  const Vec3 h = size * 0.5f;
  const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                     {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  w.Quad(p[0], p[1], p[2], p[3], {0, 0, -1});
  w.Quad(p[4], p[5], p[6], p[7], {0, 0, 1});
  w.Quad(p[0], p[4], p[7], p[3], {-1, 0, 0});
  w.Quad(p[1], p[5], p[6], p[2], {1, 0, 0});
  w.Quad(p[3], p[2], p[6], p[7], {0, 1, 0});
  w.Quad(p[0], p[1], p[5], p[4], {0, -1, 0});
}

// Corner k of a pointy-topped hexagon: corner 0 along +z, the others every 60 degrees.
Vec3 HexCorner(int k, float r, float y) {
  const float a = kPi / 3.0f * static_cast<float>(k % 6);
  return {r * std::sin(a), y, r * std::cos(a)};
}

// A flat hexagon of corner radius `r` at height `y` facing `outward`, as four triangles from corner 0
// (the fewest a hexagon takes: the floor is most of what the renderer draws).
void HexCap(MeshWriter& w, float r, float y, Vec3 outward) {
  for (int k = 1; k < 5; ++k)
    w.Triangle(HexCorner(0, r, y), HexCorner(k, r, y), HexCorner(k + 1, r, y), outward);
}

void HexPrism(MeshWriter& w, float radius, float height, float bevel, int variant, std::vector<Vec3>& body) {
  const float top = height * 0.5f, bottom = -height * 0.5f;
  if (variant == 1) bevel *= 1.7f;
  bevel = std::clamp(bevel, 0.0f, std::min(radius * 0.45f, height * 0.9f));
  const float inner = radius - bevel, shoulder = top - bevel;
  // The bevelled prism up to the flat top, whatever rises on it.
  body.clear();
  for (int k = 0; k < 6; ++k)
    body.insert(body.end(),
                {HexCorner(k, radius, bottom), HexCorner(k, radius, shoulder), HexCorner(k, inner, top)});
  const Vec3 warmSide{0.93f, 0.78f, 0.62f}, bevelTint{1.04f, 1.0f, 0.95f}, topTint{1.0f};
  for (int k = 0; k < 6; ++k) {
    const Vec3 mid = (HexCorner(k, 1, 0) + HexCorner(k + 1, 1, 0)) * 0.5f;
    w.tint = warmSide;
    w.Quad(HexCorner(k, radius, shoulder), HexCorner(k + 1, radius, shoulder),
           HexCorner(k + 1, radius, bottom), HexCorner(k, radius, bottom), mid);
    if (bevel > 0.0f) {
      w.tint = bevelTint;
      w.Quad(HexCorner(k, inner, top), HexCorner(k + 1, inner, top), HexCorner(k + 1, radius, shoulder),
             HexCorner(k, radius, shoulder), mid + Vec3(0, 1, 0));
    }
  }
  w.tint = topTint;
  switch (variant) {
    case 2: {  // a shallow faceted dome: six facets meeting a little above the rim
      const Vec3 apex(0, top + bevel * 0.45f, 0);
      for (int k = 0; k < 6; ++k)
        w.Triangle(apex, HexCorner(k, inner, top), HexCorner(k + 1, inner, top), {0, 1, 0});
      break;
    }
    case 3: {  // a raised inner plateau with its own small slope
      const float plateau = inner * 0.62f, rise = bevel * 0.35f;
      for (int k = 0; k < 6; ++k) {
        const Vec3 mid = (HexCorner(k, 1, 0) + HexCorner(k + 1, 1, 0)) * 0.5f;
        w.tint = Vec3(0.97f);
        w.Quad(HexCorner(k, inner, top), HexCorner(k + 1, inner, top), HexCorner(k + 1, plateau * 0.9f, top),
               HexCorner(k, plateau * 0.9f, top), {0, 1, 0});
        w.tint = bevelTint;
        w.Quad(HexCorner(k, plateau * 0.9f, top), HexCorner(k + 1, plateau * 0.9f, top),
               HexCorner(k + 1, plateau * 0.75f, top + rise), HexCorner(k, plateau * 0.75f, top + rise),
               mid + Vec3(0, 2, 0));
      }
      w.tint = topTint;
      HexCap(w, plateau * 0.75f, top + rise, {0, 1, 0});
      break;
    }
    default:
      HexCap(w, inner, top, {0, 1, 0});
      break;
  }
  w.tint = Vec3(0.55f);
  HexCap(w, radius, bottom, {0, -1, 0});  // last: the renderer leaves it out when seen from above
}

// A body of revolution about y from a profile of (radius, y) points, bottom to top.
void Lathe(MeshWriter& w, const std::vector<Vec2>& profile, int segments) {
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    const Vec2 p0 = profile[i], p1 = profile[i + 1];
    for (int s = 0; s < segments; ++s) {
      const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
      const Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
      const Vec3 a = d0 * p0.x + Vec3(0, p0.y, 0), b = d1 * p0.x + Vec3(0, p0.y, 0);
      const Vec3 c = d1 * p1.x + Vec3(0, p1.y, 0), d = d0 * p1.x + Vec3(0, p1.y, 0);
      // Outward: away from the axis, tilted by the profile's slope.
      const Vec2 edge = p1 - p0;
      const Vec3 mid = glm::normalize(d0 + d1);
      const Vec3 outward = mid * edge.y - Vec3(0, 1, 0) * edge.x;
      if (p0.x < 1e-6f)
        w.Triangle(a, c, d, outward);
      else if (p1.x < 1e-6f)
        w.Triangle(a, b, c, outward);
      else
        w.Quad(a, b, c, d, outward);
    }
  }
}

void Capsule(MeshWriter& w, float radius, float height, int segments = 10, int rings = 3) {
  const float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {  // lower cap, from the bottom tip to the equator
    const float a = -kPi / 2 + kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
  }
  for (int i = 0; i <= rings; ++i) {
    const float a = kPi / 2 * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
  }
  profile.front().x = 0.0f;
  profile.back().x = 0.0f;
  Lathe(w, profile, segments);
}

void Cylinder(MeshWriter& w, float radius, float height, int segments = 12) {
  const float h = height * 0.5f;
  Lathe(w, {{0, -h}, {radius, -h}, {radius, h}, {0, h}}, segments);
}

// A flat disc facing +y at y = 0: a cylinder's top alone.
void Disc(MeshWriter& w, float radius, int segments = 12) {
  Lathe(w, {{radius, 0.0f}, {0.0f, 0.0f}}, segments);
}

void Ring(MeshWriter& w, float radius, float inner, int segments) {
  Lathe(w, {{radius, 0.0f}, {std::clamp(inner, 0.0f, radius), 0.0f}}, segments);
}

void Arrow(MeshWriter& w, float radius, float height) {
  // Tip at the bottom, a wide collar, then a narrow shaft up to a flat top.
  const float h = height * 0.5f;
  Lathe(w,
        {{0, -h},
         {radius, -h + height * 0.55f},
         {radius * 0.45f, -h + height * 0.55f},
         {radius * 0.45f, h},
         {0, h}},
        8);
}

void Cone(MeshWriter& w, float radius, float height) {
  const float h = height * 0.5f;
  Lathe(w, {{0, -h}, {radius, -h}, {0, h}}, 12);
}

// Moves a mesh built y-up with a corner along +z into another frame: `up` and `corner` name the
// axes (0 x, 1 y, 2 z) that y and z go to, and `drop` lowers it first. The triangles' winding is
// kept facing out whatever the axes' handedness.
void Reorient(MeshData& data, int up, int corner, float drop) {
  if (up == corner || up < 0 || up > 2 || corner < 0 || corner > 2) return;
  const int side = 3 - up - corner;
  const auto move = [&](Vec3 v) {
    Vec3 out;
    out[side] = v.x;
    out[up] = v.y;
    out[corner] = v.z;
    return out;
  };
  for (MeshVertex& v : data.vertices) {
    v.position = move(v.position - Vec3(0, drop, 0));
    v.normal = move(v.normal);
  }
  for (Vec3& p : data.occluder) p = move(p - Vec3(0, drop, 0));
  for (std::size_t i = 0; i + 2 < data.vertices.size(); i += 3) {
    MeshVertex &a = data.vertices[i], &b = data.vertices[i + 1], &c = data.vertices[i + 2];
    if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal) < 0) std::swap(b, c);
  }
}

void Plane(MeshWriter& w, float sizeX, float sizeZ) {
  const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
  w.Quad({-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {0, 1, 0});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Shared corners
// ---------------------------------------------------------------------------------------------

SharedMesh ShareCorners(const std::vector<MeshVertex>& triangles) {
  SharedMesh out;
  out.indices.reserve(triangles.size());
  // Corners meet where the shapes compute the same floats (HexCorner, the lathe's angles), so exact
  // positions find them; adding 0 makes -0 and 0 one key.
  using Key = std::array<std::uint32_t, 3>;
  const auto key = [](Vec3 p) {
    return Key{std::bit_cast<std::uint32_t>(p.x + 0.0f), std::bit_cast<std::uint32_t>(p.y + 0.0f),
               std::bit_cast<std::uint32_t>(p.z + 0.0f)};
  };
  std::map<Key, std::vector<std::uint32_t>> at;  // the vertices at each position
  std::vector<bool> owned;                       // the vertex's normal, tint and part are some face's
  const auto add = [&](const MeshVertex& v, std::vector<std::uint32_t>& here, bool own) {
    const auto index = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.push_back(v);
    owned.push_back(own);
    here.push_back(index);
    return index;
  };
  const auto sameFace = [](const MeshVertex& a, const MeshVertex& b) {
    return a.normal == b.normal && a.tint == b.tint && a.part == b.part;
  };
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const MeshVertex& face = triangles[t];  // a triangle's corners all carry its face's attributes
    std::vector<std::uint32_t>* here[3];
    for (int k = 0; k < 3; ++k) here[k] = &at[key(triangles[t + k].position)];
    // The vertex this triangle takes its attributes from: one of its face's at a corner, else an
    // unowned one it can take over, else a new one.
    int lead = -1;
    std::uint32_t leadIndex = 0;
    for (int k = 0; k < 3 && lead < 0; ++k)
      for (const std::uint32_t v : *here[k])
        if (owned[v] && sameFace(out.vertices[v], face)) {
          lead = k;
          leadIndex = v;
          break;
        }
    for (int k = 0; k < 3 && lead < 0; ++k)
      for (const std::uint32_t v : *here[k])
        if (!owned[v]) {
          lead = k;
          leadIndex = v;
          out.vertices[v] = triangles[t + k];
          owned[v] = true;
          break;
        }
    if (lead < 0) {
      lead = 0;
      leadIndex = add(triangles[t], *here[0], true);
    }
    std::uint32_t corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = k == lead ? leadIndex
                            : (here[k]->empty() ? add(triangles[t + k], *here[k], false) : here[k]->front());
    // Turned so the lead comes last: the same winding.
    out.indices.insert(out.indices.end(), {corner[(lead + 1) % 3], corner[(lead + 2) % 3], corner[lead]});
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Dispatch
// ---------------------------------------------------------------------------------------------

namespace {
int Segments(int segments) {
  return std::clamp(segments, 3, 64);
}
int Rings(int rings) {
  return std::clamp(rings, 1, 32);
}

// Writes each shape's triangles; a figure, the sea and an empty shape give none.
struct ShapeWriter {
  MeshData& data;
  MeshWriter& w;

  void operator()(const std::monostate&) const {}
  void operator()(const FigureShape&) const {}
  void operator()(const BoxShape& b) const { Box(w, b.size); }
  void operator()(const HexPrismShape& h) const {
    HexPrism(w, h.radius, h.height, h.bevel.value_or(h.radius * 0.12f), std::clamp(h.variant, 0, 3),
             data.occluder);
    data.undersideTriangles = 4;
    const float drop = h.topAtOrigin ? h.height * 0.5f : 0.0f;
    if (h.upAxis != 1 || h.cornerAxis != 2 || drop != 0.0f) Reorient(data, h.upAxis, h.cornerAxis, drop);
  }
  void operator()(const CapsuleShape& c) const {
    Capsule(w, c.radius, c.height, Segments(c.segments), Rings(c.rings));
  }
  void operator()(const SphereShape& s) const {
    Capsule(w, s.radius, 2.0f * s.radius, Segments(s.segments), Rings(s.rings));
  }
  void operator()(const CylinderShape& c) const { Cylinder(w, c.radius, c.height); }
  void operator()(const DiscShape& d) const { Disc(w, d.radius, Segments(d.segments)); }
  void operator()(const RingShape& r) const {
    Ring(w, r.radius, r.inner.value_or(r.radius * 0.7f), Segments(r.segments));
  }
  void operator()(const PlaneShape& p) const { Plane(w, p.width, p.depth); }
  void operator()(const ArrowShape& a) const { Arrow(w, a.radius, a.height); }
  void operator()(const ConeShape& c) const { Cone(w, c.radius, c.height); }
};

// The same numbers always print the same, so equal shapes share a key.
void Put(std::string& key, float v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "|%.6g", static_cast<double>(v));
  key += buffer;
}

struct ShapeKeyWriter {
  std::string& key;

  void operator()(const std::monostate&) const {}
  void operator()(const FigureShape&) const {}
  void operator()(const BoxShape& b) const { Floats({b.size.x, b.size.y, b.size.z}); }
  void operator()(const HexPrismShape& h) const {
    Floats({h.radius, h.height, h.bevel.value_or(h.radius * 0.12f), static_cast<float>(h.variant),
            static_cast<float>(h.upAxis), static_cast<float>(h.cornerAxis), h.topAtOrigin ? 1.0f : 0.0f});
  }
  void operator()(const CapsuleShape& c) const {
    Floats({c.radius, c.height, static_cast<float>(c.segments), static_cast<float>(c.rings)});
  }
  void operator()(const SphereShape& s) const {
    Floats({s.radius, static_cast<float>(s.segments), static_cast<float>(s.rings)});
  }
  void operator()(const CylinderShape& c) const { Floats({c.radius, c.height}); }
  void operator()(const DiscShape& d) const { Floats({d.radius, static_cast<float>(d.segments)}); }
  void operator()(const RingShape& r) const {
    Floats({r.radius, r.inner.value_or(r.radius * 0.7f), static_cast<float>(r.segments)});
  }
  void operator()(const PlaneShape& p) const { Floats({p.width, p.depth, p.waves ? 1.0f : 0.0f}); }
  void operator()(const ArrowShape& a) const { Floats({a.radius, a.height}); }
  void operator()(const ConeShape& c) const { Floats({c.radius, c.height}); }

  void Floats(std::initializer_list<float> values) const {
    for (float v : values) Put(key, v);
  }
};
}  // namespace

MeshData BuildMesh(const Mesh& mesh) {
  MeshData data;
  MeshWriter w(data);
  std::visit(ShapeWriter{data, w}, mesh.shape);
  w.Finish();
  if (data.occluder.empty() && !std::holds_alternative<HexPrismShape>(mesh.shape)) {
    std::vector<Vec3> positions;
    positions.reserve(data.vertices.size());
    for (const MeshVertex& v : data.vertices) positions.push_back(v.position);
    data.occluder = ConvexCorners(positions);
  }
  return data;
}

std::string ShapeKey(const Mesh& mesh) {
  std::string key = std::to_string(mesh.shape.index());
  std::visit(ShapeKeyWriter{key}, mesh.shape);
  return key;
}

}  // namespace crumble::desktop
