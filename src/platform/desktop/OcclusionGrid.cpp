#include "platform/desktop/OcclusionGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crumble::desktop {

namespace {
// Samples the fill of a row takes at a time: a run of known length, which the compiler does in a few
// vector instructions where a sample at a time costs a compare and a branch each.
constexpr int kChunk = 8;
}  // namespace

std::vector<Vec3> ConvexCorners(const std::vector<Vec3>& triangles) {
  std::vector<Vec3> corners;
  if (triangles.size() < 12) return corners;  // not even a tetrahedron
  Vec3 lo = triangles[0], hi = triangles[0];
  for (const Vec3& p : triangles) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float tolerance = 1e-4f * std::max(glm::length(hi - lo), 1e-6f);
  for (const Vec3& p : triangles)
    if (std::none_of(corners.begin(), corners.end(),
                     [&](const Vec3& c) { return glm::length(c - p) <= tolerance; }))
      corners.push_back(p);
  // A closed surface: its faces' areas along their normals add up to nothing. A sheet (a disc, a
  // plane) is seen from one side only and hides nothing from the other.
  Vec3 balance(0.0f);
  float total = 0.0f;
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const Vec3 a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    const Vec3 n = glm::cross(b - a, c - a);
    const float area = glm::length(n);
    balance += n;
    total += area;
    if (area <= tolerance * tolerance) continue;  // a sliver says nothing of the shape
    const Vec3 outward = n / area;
    for (const Vec3& p : corners)
      if (glm::dot(p - a, outward) > tolerance) return {};
  }
  if (glm::length(balance) > 1e-3f * total) return {};
  return corners;
}

void OcclusionGrid::Reset(int width, int height, int spacing) {
  spacing_ = static_cast<float>(std::max(spacing, 1));
  columns_ = std::max(0, (width + spacing - 1) / std::max(spacing, 1));
  rows_ = std::max(0, (height + spacing - 1) / std::max(spacing, 1));
  depth_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                std::numeric_limits<float>::infinity());
}

void OcclusionGrid::AddConvex(const std::vector<Vec2>& screen, float farthest) {
  if (screen.size() < 3 || columns_ == 0 || rows_ == 0) return;
  // The outline: the convex hull of the corners (Andrew's monotone chain), counter-clockwise.
  std::vector<Vec2>& hull = hull_;
  hull.assign(screen.begin(), screen.end());
  std::sort(hull.begin(), hull.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  const auto turn = [](Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2>& chain = chain_;
  chain.resize(2 * hull.size());
  std::size_t k = 0;
  for (const Vec2 p : hull) {
    while (k >= 2 && turn(chain[k - 2], chain[k - 1], p) <= 0.0f) --k;
    chain[k++] = p;
  }
  for (std::size_t i = hull.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(chain[k - 2], chain[k - 1], hull[i]) <= 0.0f) --k;
    chain[k++] = hull[i];
  }
  if (k < 4) return;  // the corners lie on a line: it covers nothing
  chain.resize(k - 1);
  float top = chain[0].y, bottom = chain[0].y;
  for (const Vec2 p : chain) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Each row of samples through the outline: the span between where its edges cross the row. Each
  // edge marks the rows it crosses, so a row costs its two edges rather than all of them.
  const int firstRow = std::max(0, static_cast<int>(std::ceil(top / spacing_ - 0.5f)));
  const int lastRow = std::min(rows_ - 1, static_cast<int>(std::floor(bottom / spacing_ - 0.5f)));
  if (firstRow > lastRow) return;
  const auto rowY = [this](int row) { return (static_cast<float>(row) + 0.5f) * spacing_; };
  const std::size_t spanRows = static_cast<std::size_t>(lastRow - firstRow + 1);
  spanLeft_.assign(spanRows, std::numeric_limits<float>::infinity());
  spanRight_.assign(spanRows, -std::numeric_limits<float>::infinity());
  for (std::size_t i = 0, j = chain.size() - 1; i < chain.size(); j = i++) {
    const Vec2 a = chain[j], b = chain[i];
    if (a.y == b.y) continue;
    // The rows whose centre line the edge crosses, from a little before its upper end.
    int row = std::max(firstRow, static_cast<int>(std::floor(std::min(a.y, b.y) / spacing_ - 0.5f)) - 1);
    for (; row <= lastRow; ++row) {
      const float y = rowY(row);
      if (y >= std::max(a.y, b.y)) break;
      if ((a.y > y) == (b.y > y)) continue;
      const float x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
      const std::size_t r = static_cast<std::size_t>(row - firstRow);
      spanLeft_[r] = std::min(spanLeft_[r], x);
      spanRight_[r] = std::max(spanRight_[r], x);
    }
  }
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::size_t r = static_cast<std::size_t>(row - firstRow);
    const int first = std::max(0, static_cast<int>(std::ceil(spanLeft_[r] / spacing_ - 0.5f)));
    const int last = std::min(columns_ - 1, static_cast<int>(std::floor(spanRight_[r] / spacing_ - 0.5f)));
    float* line = depth_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    int column = first;
    for (; column + kChunk <= last + 1; column += kChunk)
      for (int k = 0; k < kChunk; ++k) line[column + k] = std::min(line[column + k], farthest);
    for (; column <= last; ++column) line[column] = std::min(line[column], farthest);
  }
}

bool OcclusionGrid::Hidden(Vec2 min, Vec2 max, float nearest) const {
  // The samples around the box as well as in it, so a box between samples is judged by its neighbours.
  const int firstColumn = static_cast<int>(std::floor(min.x / spacing_ - 0.5f));
  const int lastColumn = static_cast<int>(std::ceil(max.x / spacing_ - 0.5f));
  const int firstRow = static_cast<int>(std::floor(min.y / spacing_ - 0.5f));
  const int lastRow = static_cast<int>(std::ceil(max.y / spacing_ - 0.5f));
  if (firstColumn < 0 || firstRow < 0 || lastColumn >= columns_ || lastRow >= rows_) return false;
  for (int row = firstRow; row <= lastRow; ++row) {
    const float* line = depth_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    for (int column = firstColumn; column <= lastColumn; ++column)
      if (!(line[column] < nearest)) return false;
  }
  return true;
}

}  // namespace crumble::desktop
