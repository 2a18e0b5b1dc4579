// OcclusionGrid: a coarse picture of what solid things cover on screen, to leave out of a frame
// what lies wholly behind them. A floor of stacked layers is the case it is for: the layers under
// the top one fill the view volume, and nearly all of them is hidden, yet drawing them costs as much
// as drawing what shows.
//
// The grid samples the screen every few pixels. Solids go in as convex shapes (the outline of their
// corners on screen, at the depth of their farthest corner, so a sample is never claimed nearer than
// the solid is there); a box on screen is hidden when every sample it spans is covered nearer than
// its own nearest point. What slips between samples (a crack thinner than their spacing) may be
// missed, as a lower resolution would miss it. Depths are distances along the view (clip w).
#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace crumble::desktop {

// The corners of a solid given as triangles (three vertices each, counter-clockwise from outside),
// each once, when the solid is convex (every corner on the inner side of every face, within a small
// tolerance), else empty: only a convex solid's outline on screen is all covered by it.
[[nodiscard]] std::vector<Vec3> ConvexCorners(const std::vector<Vec3>& triangles);

class OcclusionGrid {
 public:
  // A clear grid for a screen of `width` × `height` pixels, one sample every `spacing` pixels.
  void Reset(int width, int height, int spacing);
  // A convex solid whose corners land at `screen` (pixels, y down, any order) and lie no farther
  // than `farthest`. Fewer than three corners add nothing.
  void AddConvex(const std::vector<Vec2>& screen, float farthest);
  // Whether the screen box [min, max] (pixels) with nothing of it nearer than `nearest` is behind
  // what was added. A box reaching off the grid is never hidden.
  [[nodiscard]] bool Hidden(Vec2 min, Vec2 max, float nearest) const;
  [[nodiscard]] int columns() const noexcept { return columns_; }
  [[nodiscard]] int rows() const noexcept { return rows_; }

 private:
  int columns_ = 0, rows_ = 0;
  float spacing_ = 1.0f;
  std::vector<float> depth_;                 // per sample: the nearest covering depth, or +infinity
  std::vector<Vec2> hull_, chain_;           // scratch
  std::vector<float> spanLeft_, spanRight_;  // scratch: each row's span under the outline
};

}  // namespace crumble::desktop
