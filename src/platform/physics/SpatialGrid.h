// Uniform spatial grid: the broad phase of the physics core.
//
// Space is cut into cells `cellSize` world units wide and deep and `cellHeight` tall. Each item (a small
// integer, the world's body slot) is filed in every cell its axis-aligned box touches, so a query looks only
// at the cells its own box touches and costs what is near it, not the size of the world. Cells are stored
// densely over the region the items have reached so far; the region grows (and everything is refiled) when an
// item goes past it, up to a cap, beyond which the border cells take everything outside. Items spanning very
// many cells are kept on one short list that every query visits. Not here: exact shape tests (the visitor
// does them), ordering (queries visit in no particular order).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/physics/Shapes.h"

namespace crumble {

class SpatialGrid {
 public:
  // cellHeight: the cells' vertical edge; the cell size when not given.
  explicit SpatialGrid(float cellSize = 2.0f, float cellHeight = 0.0f);

  // An item is filed at most once; Insert on a filed item is a programming error. `tag` is one bit of
  // the owner's about the item, kept with it through updates: a query can ask for only the items
  // tagged, or only those not, without the owner looking each one up.
  void Insert(std::uint32_t item, const Aabb& box, bool tag = false);
  void SetTag(std::uint32_t item, bool tag);
  // Refiles the item only when the set of cells it touches changed.
  void Update(std::uint32_t item, const Aabb& box);
  void Remove(std::uint32_t item);
  [[nodiscard]] bool Contains(std::uint32_t item) const noexcept {
    return item < ranges_.size() && ranges_[item].filed;
  }

  // Calls visit(item) once for every item filed in a cell that `box` touches, except cells holding
  // nothing as high or as low as `box` (a superset of the items whose boxes overlap it), in the order
  // the cells' rows run. Not reentrant: the visitor must not query or change the grid.
  template <class Visit>
  void Query(const Aabb& box, Visit&& visit) {
    Walk(box, 0u, 0u, visit);
  }
  // The same walk, visiting only the items whose tag is `tag`.
  template <class Visit>
  void Query(const Aabb& box, bool tag, Visit&& visit) {
    Walk(box, kTagged, tag ? kTagged : 0u, visit);
  }

  // Where a Query over `box` visits `item` (filed, its box overlapping `box`): of two such items the
  // one visited first has the smaller key. Tells which of a few items a query would meet first without
  // walking it; valid until the grid next changes.
  [[nodiscard]] std::uint64_t VisitOrder(std::uint32_t item, const Aabb& box) const noexcept;

  [[nodiscard]] float cellSize() const noexcept { return cellSize_; }
  [[nodiscard]] float cellHeight() const noexcept { return cellHeight_; }

 private:
  struct Range {
    int lo[3] = {0, 0, 0};
    int hi[3] = {-1, -1, -1};
    float minY = 0.0f, maxY = 0.0f;              // the item's box, for the heights its cells hold
    float spreadMinY = 0.0f, spreadMaxY = 0.0f;  // its cells hold these heights at least, since it was filed
    bool filed = false;
    bool big = false;
    bool tag = false;
  };

  void CellRange(const Aabb& box, int lo[3], int hi[3]) const noexcept;
  // Cells run along x, then z, then y: one level of the world lies together in memory, and a floor
  // of tiles is a few contiguous slabs.
  [[nodiscard]] std::size_t Row(int y, int z) const noexcept {
    return (static_cast<std::size_t>(y) * dims_[2] + z) * dims_[0];
  }
  void File(std::uint32_t item, Range& r);
  // Widens the heights held by the cells the range files into to its spread heights.
  void Spread(const Range& r) noexcept;
  void Unfile(std::uint32_t item, const Range& r);
  void GrowToInclude(const Range& r);

  // A cell entry is the item shifted up past its tag and three flags saying along which axes the
  // item's cells begin at this cell. A query then reports an item only in the first cell it shares with the
  // query (the corner where both ranges begin), which is the cell a walk in row order meets it first: each
  // item once, in the same order as marking the ones seen would give, and nothing to mark.
  static constexpr std::uint32_t kStartsX = 1, kStartsY = 2, kStartsZ = 4, kTagged = 8;
  static constexpr int kFlagBits = 4;
  // A cell holds its first few entries itself, so that looking into one is one cache line; the rest
  // spill into a list of their own.
  // A cell also keeps the lowest and highest point of any box filed in it since the region last grew
  // (never narrowed on removal): a query skips the cells whose boxes all lie above or below its own,
  // as every item there would be turned away by the visitor's box test anyway.
  static constexpr std::uint32_t kInline = 4;
  struct Cell {
    std::uint32_t count = 0;
    std::uint32_t spill = 0;  // 1 + index in spills_, or 0
    float minY = std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();
    std::uint32_t items[kInline] = {};
  };
  void AddToCell(Cell& cell, std::uint32_t entry);
  void RemoveFromCell(Cell& cell, std::uint32_t item);
  // Visits the entries whose bits under `tagMask` are `tagWant`.
  template <class Visit>
  void Walk(const Aabb& box, std::uint32_t tagMask, std::uint32_t tagWant, Visit& visit);

  float cellSize_;
  float cellHeight_;
  float inv_[3];
  int origin_[3] = {0, 0, 0};
  int dims_[3] = {0, 0, 0};
  std::vector<Cell> cells_;
  std::vector<std::vector<std::uint32_t>> spills_;
  std::vector<std::uint32_t> freeSpills_;
  std::vector<std::uint32_t> big_;
  std::vector<Range> ranges_;
};

template <class Visit>
void SpatialGrid::Walk(const Aabb& box, std::uint32_t tagMask, std::uint32_t tagWant, Visit& visit) {
  for (const std::uint32_t item : big_)
    if (!tagMask || ranges_[item].tag == (tagWant != 0)) visit(item);
  if (cells_.empty()) return;
  int lo[3], hi[3];
  CellRange(box, lo, hi);
  for (int a = 0; a < 3; ++a) {
    // Clamped, not cut: what lies outside the region is filed in its border cells.
    lo[a] = std::clamp(lo[a] - origin_[a], 0, dims_[a] - 1);
    hi[a] = std::clamp(hi[a] - origin_[a], 0, dims_[a] - 1);
  }
  for (int y = lo[1]; y <= hi[1]; ++y) {
    const std::uint32_t needY = (y == lo[1] ? 0u : kStartsY) | tagWant;
    for (int z = lo[2]; z <= hi[2]; ++z) {
      const std::uint32_t needYZ = needY | (z == lo[2] ? 0u : kStartsZ);
      const std::size_t row = Row(y, z);
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const std::uint32_t need = needYZ | (x == lo[0] ? 0u : kStartsX);
        const std::uint32_t mask = (need & ~kTagged) | tagMask;
        const Cell& cell = cells_[row + x];
        if (cell.maxY < box.min.y || cell.minY > box.max.y) continue;
        const std::uint32_t inl = std::min(cell.count, kInline);
        for (std::uint32_t i = 0; i < inl; ++i) {
          const std::uint32_t entry = cell.items[i];
          if ((entry & mask) == need) visit(entry >> kFlagBits);
        }
        if (cell.spill) {
          for (const std::uint32_t entry : spills_[cell.spill - 1])
            if ((entry & mask) == need) visit(entry >> kFlagBits);
        }
      }
    }
  }
}

}  // namespace crumble
