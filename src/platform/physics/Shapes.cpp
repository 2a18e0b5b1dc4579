// Index
// [SECTION] Placing shapes
// [SECTION] Closest points (polygons, segments, cores)
// [SECTION] Vertical segment against a shape
// [SECTION] Overlap tests
// [SECTION] Capsule sweep

#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace crumble {

namespace {

constexpr float kSqrt3Half = 0.8660254037844386f;
constexpr float kUprightCos = 1.0f - 1e-6f;

[[nodiscard]] float Sign(float v) noexcept {
  return v < 0.0f ? -1.0f : 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Placing shapes
// ---------------------------------------------------------------------------------------------------

WorldShape MakeWorldShape(const ShapeDesc& desc, Vec3 position, Quat rotation) noexcept {
  WorldShape s;
  s.kind = desc.kind;
  if (desc.kind == ShapeKind::HexPrism) {
    // A tile lies flat: keep only the heading of the rotation.
    Vec3 f = rotation * kWorldForward;
    f.y = 0.0f;
    if (glm::dot(f, f) < 1e-12f) {
      const Vec3 r = rotation * kWorldRight;
      f = Vec3(-r.z, 0.0f, r.x);
      if (glm::dot(f, f) < 1e-12f) f = kWorldForward;
    }
    f = glm::normalize(f);
    s.axisZ = f;
    s.axisY = kWorldUp;
    s.axisX = Vec3(f.z, 0.0f, -f.x);
    s.upright = true;
    s.half = Vec3(desc.radius, desc.height * 0.5f, desc.radius * kSqrt3Half);
    s.center = position + s.DirToWorld(desc.center);
    return s;
  }
  const Quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  const bool unturned = std::memcmp(&rotation, &identity, sizeof(Quat)) == 0;
  if (unturned) {
    // As every character's capsule is: the very axes the turned case works out for it.
    s.axisX = kWorldRight;
    s.axisY = kWorldUp;
    s.axisZ = kWorldForward;
    s.upright = true;
  } else {
    const glm::mat3 m = glm::mat3_cast(rotation);
    s.axisX = m[0];
    s.axisY = m[1];
    s.axisZ = m[2];
    s.upright = s.axisY.y > kUprightCos;
  }
  if (s.upright && !unturned) {
    // Snap so that local y is world y exactly: the fast vertical paths rely on it.
    s.axisY = kWorldUp;
    s.axisX = glm::normalize(Vec3(s.axisX.x, 0.0f, s.axisX.z));
    s.axisZ = glm::cross(s.axisX, s.axisY);
  }
  s.center = position + rotation * desc.center;
  switch (desc.kind) {
    case ShapeKind::Box:
      s.half = glm::abs(desc.halfExtents);
      break;
    case ShapeKind::Capsule:
      s.half = Vec3(desc.radius, std::max(0.0f, desc.height * 0.5f - desc.radius), desc.radius);
      break;
    case ShapeKind::Sphere:
      s.half = Vec3(desc.radius, 0.0f, desc.radius);
      break;
    case ShapeKind::HexPrism:
      break;
  }
  return s;
}

namespace {

// Corner directions of a prism's hexagon in world space: three of the six, the others are their negatives.
void HexCorners(const WorldShape& s, Vec3& c0, Vec3& c1, Vec3& c2) noexcept {
  c0 = s.axisZ;
  c1 = s.axisX * kSqrt3Half + s.axisZ * 0.5f;
  c2 = s.axisX * kSqrt3Half - s.axisZ * 0.5f;
}

// Half the length of the shape's shadow on direction w (w need not be unit).
[[nodiscard]] float ProjectedRadius(const WorldShape& s, Vec3 w) noexcept {
  if (s.kind == ShapeKind::Box) {
    return std::abs(glm::dot(w, s.axisX)) * s.half.x + std::abs(glm::dot(w, s.axisY)) * s.half.y +
           std::abs(glm::dot(w, s.axisZ)) * s.half.z;
  }
  Vec3 c0, c1, c2;
  HexCorners(s, c0, c1, c2);
  const float corner =
      std::max({std::abs(glm::dot(w, c0)), std::abs(glm::dot(w, c1)), std::abs(glm::dot(w, c2))});
  return s.half.y * std::abs(glm::dot(w, s.axisY)) + s.half.x * corner;
}

}  // namespace

Aabb ShapeBounds(const WorldShape& s) noexcept {
  Vec3 ext(0.0f);
  switch (s.kind) {
    case ShapeKind::Box:
      ext = glm::abs(s.axisX) * s.half.x + glm::abs(s.axisY) * s.half.y + glm::abs(s.axisZ) * s.half.z;
      break;
    case ShapeKind::HexPrism:
      ext = Vec3(ProjectedRadius(s, kWorldRight), s.half.y, ProjectedRadius(s, kWorldForward));
      break;
    case ShapeKind::Capsule:
      ext = glm::abs(s.axisY) * s.half.y + Vec3(s.Radius());
      break;
    case ShapeKind::Sphere:
      ext = Vec3(s.Radius());
      break;
  }
  return {s.center - ext, s.center + ext};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Closest points (polygons, segments, cores)
// ---------------------------------------------------------------------------------------------------

namespace {

// Closest point of a pointy-topped hexagon (circumradius r, apothem a, centred at the origin, in the
// x-z plane) to (px, pz). Returns false and (qx, qz) = p when p is inside.
bool HexClosest2D(float px, float pz, float r, float a, float& qx, float& qz) noexcept {
  // The hexagon is symmetric about both axes: solve in the first quadrant, then mirror back.
  const float x = std::abs(px);
  const float z = std::abs(pz);
  const float s1 = x - a;                          // the flat side facing +x
  const float s2 = 0.5f * x + kSqrt3Half * z - a;  // the slanted side facing (1/2, √3/2)
  if (s1 <= 0.0f && s2 <= 0.0f) {
    qx = px;
    qz = pz;
    return false;
  }
  // Flat side: x = a, z in [0, r/2].
  const float fx = a;
  const float fz = std::min(z, 0.5f * r);
  // Slanted side: from the corner (a, r/2) to the corner (0, r); its direction has length r.
  const float ex = -a, ez = 0.5f * r;
  float t = ((x - a) * ex + (z - 0.5f * r) * ez) / (r * r);
  t = std::clamp(t, 0.0f, 1.0f);
  const float gx = a + ex * t, gz = 0.5f * r + ez * t;
  const float df = (x - fx) * (x - fx) + (z - fz) * (z - fz);
  const float dg = (x - gx) * (x - gx) + (z - gz) * (z - gz);
  if (df <= dg) {
    qx = fx;
    qz = fz;
  } else {
    qx = gx;
    qz = gz;
  }
  qx *= Sign(px);
  qz *= Sign(pz);
  return true;
}

// Depth of (px, pz) inside the hexagon and the outward normal of the nearest side.
float HexInsideDepth(float px, float pz, float a, float& nx, float& nz) noexcept {
  const float x = std::abs(px);
  const float z = std::abs(pz);
  const float s1 = x - a;
  const float s2 = 0.5f * x + kSqrt3Half * z - a;
  if (s1 >= s2) {
    nx = Sign(px);
    nz = 0.0f;
    return -s1;
  }
  nx = 0.5f * Sign(px);
  nz = kSqrt3Half * Sign(pz);
  return -s2;
}

// Closest point of a shape's polytope to p, both in the shape's local frame.
[[nodiscard]] Vec3 PolytopeClosestLocal(const WorldShape& s, Vec3 p) noexcept {
  Vec3 q;
  q.y = std::clamp(p.y, -s.half.y, s.half.y);
  if (s.kind == ShapeKind::HexPrism) {
    (void)HexClosest2D(p.x, p.z, s.half.x, s.half.z, q.x, q.z);
  } else {
    q.x = std::clamp(p.x, -s.half.x, s.half.x);
    q.z = std::clamp(p.z, -s.half.z, s.half.z);
  }
  return q;
}

[[nodiscard]] Vec3 ClosestOnSegment(Vec3 a, Vec3 b, Vec3 p) noexcept {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 1e-20f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Closest points c1 on [p1, q1] and c2 on [p2, q2] (Ericson, Real-Time Collision Detection, 5.1.9).
void ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) noexcept {
  const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float kEps = 1e-20f;
  float s = 0.0f, t = 0.0f;
  if (a <= kEps && e <= kEps) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= kEps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      s = denom > kEps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Parameter in [0, 1] of the point of segment [a, b] nearest to a polytope, and that distance squared.
// The squared distance to a convex set is convex along a line, so bisecting on the sign of its
// derivative finds the minimum.
float SegmentPolytopeParam(const WorldShape& s, Vec3 a, Vec3 b, float& dist2) noexcept {
  const Vec3 p = s.ToLocal(a);
  const Vec3 bl = s.ToLocal(b);
  const Vec3 u = bl - p;
  auto slope = [&](float t) {
    const Vec3 q = p + u * t;
    return glm::dot(q - PolytopeClosestLocal(s, q), u);
  };
  float t;
  if (glm::dot(u, u) <= 1e-20f || slope(0.0f) >= 0.0f) {
    t = 0.0f;
  } else if (slope(1.0f) <= 0.0f) {
    t = 1.0f;
  } else {
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 32; ++i) {
      const float mid = 0.5f * (lo + hi);
      if (slope(mid) < 0.0f) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    t = 0.5f * (lo + hi);
  }
  const Vec3 q = p + u * t;
  const Vec3 d = q - PolytopeClosestLocal(s, q);
  dist2 = glm::dot(d, d);
  return t;
}

}  // namespace

Vec3 ClosestPointOnCore(const WorldShape& s, Vec3 p) noexcept {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return s.center;
    case ShapeKind::Capsule:
      return ClosestOnSegment(s.SegmentA(), s.SegmentB(), p);
    case ShapeKind::Box:
    case ShapeKind::HexPrism:
      return s.center + s.DirToWorld(PolytopeClosestLocal(s, s.ToLocal(p)));
  }
  return s.center;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Vertical segment against a shape
// ---------------------------------------------------------------------------------------------------

namespace {

// Upright box or prism, everything in the shape's local frame (whose y is world y).
SegmentContact UprightPolytopeContactLocal(const WorldShape& s, Vec3 p, float a) noexcept {
  const float hh = s.half.y;
  const float lo = p.y - a, hi = p.y + a;
  float dy = 0.0f;
  if (lo > hh) {
    dy = lo - hh;
  } else if (hi < -hh) {
    dy = hi + hh;
  }
  float qx, qz;
  if (s.kind == ShapeKind::HexPrism) {
    (void)HexClosest2D(p.x, p.z, s.half.x, s.half.z, qx, qz);
  } else {
    qx = std::clamp(p.x, -s.half.x, s.half.x);
    qz = std::clamp(p.z, -s.half.z, s.half.z);
  }
  const float dx = p.x - qx, dz = p.z - qz;
  const float d2 = dx * dx + dy * dy + dz * dz;
  SegmentContact c;
  if (d2 > 1e-20f) {
    c.distance = std::sqrt(d2);
    c.normal = Vec3(dx, dy, dz) / c.distance;
    if (dy > 0.0f) {
      c.support = kWorldUp;
    } else if (dy < 0.0f) {
      c.support = -kWorldUp;
    } else {
      c.support = c.normal;
    }
    return c;
  }
  // The segment pierces the solid: the shortest way out, up, down or through the nearest side.
  c.distance = 0.0f;
  const float up = hh - lo;
  const float down = hi + hh;
  float nx, nz, side;
  if (s.kind == ShapeKind::HexPrism) {
    side = HexInsideDepth(p.x, p.z, s.half.z, nx, nz);
  } else {
    const float ex = s.half.x - std::abs(p.x), ez = s.half.z - std::abs(p.z);
    if (ex <= ez) {
      side = ex;
      nx = Sign(p.x);
      nz = 0.0f;
    } else {
      side = ez;
      nx = 0.0f;
      nz = Sign(p.z);
    }
  }
  if (up <= down && up <= side) {
    c.normal = kWorldUp;
  } else if (down <= side) {
    c.normal = -kWorldUp;
  } else {
    c.normal = Vec3(nx, 0.0f, nz);
  }
  c.support = c.normal;
  return c;
}

SegmentContact TiltedBoxContact(const WorldShape& s, Vec3 mid, float a) noexcept {
  const Vec3 p = s.ToLocal(mid);
  const Vec3 u(s.axisX.y, s.axisY.y, s.axisZ.y);  // world up in the box's frame
  const Vec3 segA = p - u * a;
  auto slope = [&](float t) {
    const Vec3 q = segA + u * (2.0f * a * t);
    return glm::dot(q - glm::clamp(q, -s.half, s.half), u);
  };
  float t;
  if (a <= 0.0f || slope(0.0f) >= 0.0f) {
    t = 0.0f;
  } else if (slope(1.0f) <= 0.0f) {
    t = 1.0f;
  } else {
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 32; ++i) {
      const float m = 0.5f * (lo + hi);
      if (slope(m) < 0.0f) {
        lo = m;
      } else {
        hi = m;
      }
    }
    t = 0.5f * (lo + hi);
  }
  const Vec3 q = segA + u * (2.0f * a * t);
  const Vec3 cq = glm::clamp(q, -s.half, s.half);
  const Vec3 d = q - cq;
  const float d2 = glm::dot(d, d);
  SegmentContact c;
  const Vec3 faces[3] = {s.axisX, s.axisY, s.axisZ};
  if (d2 > 1e-20f) {
    c.distance = std::sqrt(d2);
    c.normal = s.DirToWorld(d / c.distance);
    // The nearest point lies on every face whose bound it was clamped to: take the topmost.
    float best = -2.0f;
    c.support = c.normal;
    for (int i = 0; i < 3; ++i) {
      if (q[i] > s.half[i] || q[i] < -s.half[i]) {
        const Vec3 f = faces[i] * Sign(q[i]);
        if (f.y > best) {
          best = f.y;
          c.support = f;
        }
      }
    }
    return c;
  }
  c.distance = 0.0f;
  int axis = 0;
  float depth = s.half.x - std::abs(q.x);
  for (int i = 1; i < 3; ++i) {
    const float di = s.half[i] - std::abs(q[i]);
    if (di < depth) {
      depth = di;
      axis = i;
    }
  }
  c.normal = faces[axis] * Sign(q[axis]);
  c.support = c.normal;
  return c;
}

SegmentContact RoundContact(const WorldShape& s, Vec3 mid, float a) noexcept {
  Vec3 c1, c2;
  ClosestSegmentSegment(mid - Vec3(0.0f, a, 0.0f), mid + Vec3(0.0f, a, 0.0f), s.SegmentA(), s.SegmentB(), c1,
                        c2);
  const Vec3 d = c1 - c2;
  const float d2 = glm::dot(d, d);
  SegmentContact c;
  if (d2 > 1e-20f) {
    c.distance = std::sqrt(d2);
    c.normal = d / c.distance;
  } else {
    c.distance = 0.0f;
    Vec3 h = mid - s.center;
    h.y = 0.0f;
    c.normal = glm::dot(h, h) > 1e-20f ? glm::normalize(h) : kWorldRight;
  }
  c.support = c.normal;
  return c;
}

}  // namespace

SegmentContact VerticalSegmentContact(const WorldShape& s, Vec3 mid, float halfLength) noexcept {
  if (s.IsRound()) return RoundContact(s, mid, halfLength);
  if (!s.upright) return TiltedBoxContact(s, mid, halfLength);
  SegmentContact c = UprightPolytopeContactLocal(s, s.ToLocal(mid), halfLength);
  c.normal = s.DirToWorld(c.normal);
  c.support = s.DirToWorld(c.support);
  return c;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Overlap tests
// ---------------------------------------------------------------------------------------------------

bool OverlapsSphereExactly(const WorldShape& s, Vec3 centre, float radius) noexcept {
  const Vec3 q = ClosestPointOnCore(s, centre);
  const Vec3 d = centre - q;
  const float r = radius + s.Radius();
  return glm::dot(d, d) <= r * r;
}

SphereAnswer AnswerSphere(const WorldShape& s, Vec3 centre, float radius) noexcept {
  // Distances from a point to a convex shape change by no more than the point moves, so each answer
  // below holds while the ball's centre stays within the margin it comes with.
  // glm::abs(centre) + glm::abs(s.center) + glm::abs(s.half), a component at a time (the same sums).
  auto sum = [](float c, float m, float h) { return std::abs(c) + std::abs(m) + std::abs(h); };
  const Vec3 a(sum(centre.x, s.center.x, s.half.x), sum(centre.y, s.center.y, s.half.y),
               sum(centre.z, s.center.z, s.half.z));
  const float tol = 1e-4f * (1.0f + radius + a.x + a.y + a.z);
  if (s.kind == ShapeKind::HexPrism) {
    // A prism (always upright): the distances to the cylinders it lies between settle most answers
    // with a square root, and the margins they give are short of the prism's by the ring at most.
    const PrismRingDistances ring = DistancesToPrismRing(s, centre);
    if (ring.toInner < radius - tol) return {true, radius - tol - ring.toInner};
    if (ring.toOuter > radius + tol) return {false, ring.toOuter - radius - tol};
    // Within the ring: the distance to the prism itself, worked out in its own frame (the same
    // distance as from the closest point in the world, to within a few roundings).
    const Vec3 local = s.ToLocal(centre);
    float qx, qz;
    float across2 = 0.0f;
    if (HexClosest2D(local.x, local.z, s.half.x, s.half.z, qx, qz))
      across2 = (local.x - qx) * (local.x - qx) + (local.z - qz) * (local.z - qz);
    const float up = std::max(0.0f, std::abs(local.y) - s.half.y);
    const float gap = std::sqrt(across2 + up * up);
    const float margin = std::abs(gap - radius) - tol;
    return {margin > 0.0f ? gap < radius : OverlapsSphereExactly(s, centre, radius), margin};
  }
  const Vec3 q = ClosestPointOnCore(s, centre);
  const float gap = glm::length(centre - q) - s.Radius();
  const float margin = std::abs(gap - radius) - tol;
  // Clear of the boundary the gap itself gives the answer; close to it the exact test does.
  return {margin > 0.0f ? gap < radius : OverlapsSphereExactly(s, centre, radius), margin};
}

namespace {

bool RoundOverlapsPolytope(const WorldShape& round, const WorldShape& poly) noexcept {
  const float r = round.Radius();
  if (round.kind == ShapeKind::Sphere || round.half.y <= 0.0f) return OverlapsSphere(poly, round.center, r);
  if (poly.upright && round.upright) {
    if (poly.kind == ShapeKind::HexPrism) {
      // A character over a tile: the prism lies between the cylinders through its side middles (the
      // apothem) and through its corners (the circumradius). An axis inside the first meets the
      // prism as far off as the heights are apart; one clear of the second by the radius misses it.
      // Only what lies close to either boundary is left to the exact test, so the answer is its own.
      const Vec3 d = round.center - poly.center;
      const float rho2 = d.x * d.x + d.z * d.z;
      const float gapY = std::max(0.0f, std::abs(d.y) - round.half.y - poly.half.y);
      auto mag = [](Vec3 v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); };
      const float tol =
          1e-4f * (1.0f + r + mag(round.center) + mag(poly.center) + mag(poly.half) + round.half.y);
      const float outer = poly.half.x + r + tol;
      if (rho2 > outer * outer || gapY > r + tol) return false;
      const float inner = poly.half.z - tol;
      if (inner > 0.0f && rho2 < inner * inner && gapY < r - tol) return true;
    }
    return VerticalSegmentContact(poly, round.center, round.half.y).distance <= r;
  }
  float d2;
  (void)SegmentPolytopeParam(poly, round.SegmentA(), round.SegmentB(), d2);
  return d2 <= r * r;
}

// Separating-axis test between two boxes or prisms: face normals of both, then edge-by-edge crosses.
bool PolytopesOverlap(const WorldShape& a, const WorldShape& b) noexcept {
  Vec3 na[4], nb[4], ea[4], eb[4];
  int fa = 0, fb = 0, ka = 0, kb = 0;
  auto collect = [](const WorldShape& s, Vec3* normals, int& nf, Vec3* edges, int& ne) {
    if (s.kind == ShapeKind::Box) {
      normals[0] = edges[0] = s.axisX;
      normals[1] = edges[1] = s.axisY;
      normals[2] = edges[2] = s.axisZ;
      nf = ne = 3;
      return;
    }
    // Side normals at 0°, 60° and 120° from local x; each side's edge runs at right angles to it.
    normals[0] = s.axisX;
    normals[1] = s.axisX * 0.5f + s.axisZ * kSqrt3Half;
    normals[2] = s.axisX * -0.5f + s.axisZ * kSqrt3Half;
    normals[3] = s.axisY;
    edges[0] = s.axisZ;
    edges[1] = s.axisX * -kSqrt3Half + s.axisZ * 0.5f;
    edges[2] = s.axisX * -kSqrt3Half - s.axisZ * 0.5f;
    edges[3] = s.axisY;
    nf = ne = 4;
  };
  collect(a, na, fa, ea, ka);
  collect(b, nb, fb, eb, kb);
  const Vec3 d = b.center - a.center;
  auto separated = [&](Vec3 w) {
    if (glm::dot(w, w) < 1e-12f) return false;
    return std::abs(glm::dot(d, w)) > ProjectedRadius(a, w) + ProjectedRadius(b, w);
  };
  for (int i = 0; i < fa; ++i)
    if (separated(na[i])) return false;
  for (int i = 0; i < fb; ++i)
    if (separated(nb[i])) return false;
  for (int i = 0; i < ka; ++i)
    for (int j = 0; j < kb; ++j)
      if (separated(glm::cross(ea[i], eb[j]))) return false;
  return true;
}

}  // namespace

bool Overlaps(const WorldShape& a, const WorldShape& b) noexcept {
  if (a.IsRound() && b.IsRound()) {
    Vec3 c1, c2;
    ClosestSegmentSegment(a.SegmentA(), a.SegmentB(), b.SegmentA(), b.SegmentB(), c1, c2);
    const float r = a.Radius() + b.Radius();
    const Vec3 d = c1 - c2;
    return glm::dot(d, d) <= r * r;
  }
  if (a.IsRound()) return RoundOverlapsPolytope(a, b);
  if (b.IsRound()) return RoundOverlapsPolytope(b, a);
  return PolytopesOverlap(a, b);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Capsule sweep
// ---------------------------------------------------------------------------------------------------

namespace {

constexpr int kMaxAdvanceSteps = 24;
// A motion counts as going into a surface only past this fraction of its length along the normal, so
// that a slide computed along the surface is not caught by rounding.
constexpr float kIntoSurface = 1e-4f;

// Conservative advancement: at each point the nearest approach gives a plane that the shape lies behind,
// and the capsule can travel straight to that plane without touching the shape. For flat faces this lands
// in one step; near edges and round shapes it closes in geometrically.
template <class ContactFn>
bool Advance(const ContactFn& contact, Vec3 x0, Vec3 delta, float radius, float tMax,
             ShapeSweepHit& out) noexcept {
  float t = 0.0f;
  Vec3 x = x0;
  SegmentContact c;
  for (int i = 0; i < kMaxAdvanceSteps; ++i) {
    c = contact(x);
    const float gap = c.distance - radius;
    const float vn = glm::dot(delta, c.normal);
    if (gap <= kContactTolerance) {
      if (i == 0 && vn >= -kIntoSurface * glm::length(delta)) return false;
      out = {t, c.normal, c.support};
      return true;
    }
    if (vn >= 0.0f) return false;
    t += gap / -vn;
    if (t >= tMax) return false;
    x = x0 + delta * t;
  }
  // Still closing after many steps: only a grazing pass does that. Stopping here is safe (t never
  // overshoots).
  out = {t, c.normal, c.support};
  return true;
}

}  // namespace

bool SweepUprightCapsule(const WorldShape& s, Vec3 from, float halfSegment, float radius, Vec3 delta,
                         float tMax, ShapeSweepHit& out) noexcept {
  const float rho = radius + s.Radius();
  if (!s.IsRound() && s.upright) {
    // Work in the shape's frame: its y is world y, so the capsule stays upright there.
    const Vec3 x0 = s.ToLocal(from);
    const Vec3 dl(glm::dot(delta, s.axisX), delta.y, glm::dot(delta, s.axisZ));
    auto contact = [&](Vec3 x) { return UprightPolytopeContactLocal(s, x, halfSegment); };
    if (!Advance(contact, x0, dl, rho, tMax, out)) return false;
    out.normal = s.DirToWorld(out.normal);
    out.support = s.DirToWorld(out.support);
    return true;
  }
  auto contact = [&](Vec3 x) { return VerticalSegmentContact(s, x, halfSegment); };
  return Advance(contact, from, delta, rho, tMax, out);
}

}  // namespace crumble
