#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Assert.h"

namespace crumble {

namespace {

// An item touching more cells than this goes on the list every query visits: filing a floor-sized box
// in thousands of cells would cost more than testing it every time.
constexpr long kMaxCellsPerItem = 256;
// The dense region never grows past this many cells (a body flung far away must not eat memory).
constexpr long kMaxCells = 1L << 21;
// Cells added around the region when it grows, so that a body walking past the edge does not refile
// everything at every step.
constexpr int kGrowMargin = 2;
// Coordinates far out are clamped before they become cell indices (no integer overflow).
constexpr float kMaxCoord = 1e6f;

// floor(x) as an int, for |x| well within int range: the same value as std::floor, without its call,
// as every move and query works out a few cell ranges.
[[nodiscard]] inline int FloorToInt(float x) noexcept {
  const int i = static_cast<int>(x);
  return x < static_cast<float>(i) ? i - 1 : i;
}

}  // namespace

SpatialGrid::SpatialGrid(float cellSize, float cellHeight)
    : cellSize_(cellSize), cellHeight_(cellHeight > 0.0f ? cellHeight : cellSize) {
  CRUMBLE_ASSERT(cellSize > 0.0f, "SpatialGrid: the cell size must be positive");
  inv_[0] = inv_[2] = 1.0f / cellSize_;
  inv_[1] = 1.0f / cellHeight_;
}

void SpatialGrid::CellRange(const Aabb& box, int lo[3], int hi[3]) const noexcept {
  for (int a = 0; a < 3; ++a) {
    const float mn = std::clamp(box.min[a], -kMaxCoord, kMaxCoord);
    const float mx = std::clamp(box.max[a], -kMaxCoord, kMaxCoord);
    lo[a] = FloorToInt(mn * inv_[a]);
    hi[a] = FloorToInt(mx * inv_[a]);
  }
}

void SpatialGrid::GrowToInclude(const Range& r) {
  int lo[3], hi[3];
  bool inside = !cells_.empty();
  for (int a = 0; a < 3; ++a) {
    if (cells_.empty()) {
      lo[a] = r.lo[a] - kGrowMargin;
      hi[a] = r.hi[a] + kGrowMargin;
    } else {
      lo[a] = origin_[a];
      hi[a] = origin_[a] + dims_[a] - 1;
      // Grow by half again at least, so that a body drifting outwards refiles everything only a few times.
      const int margin = std::max(kGrowMargin, dims_[a] / 2);
      if (r.lo[a] < lo[a]) {
        lo[a] = r.lo[a] - margin;
        inside = false;
      }
      if (r.hi[a] > hi[a]) {
        hi[a] = r.hi[a] + margin;
        inside = false;
      }
    }
  }
  if (inside) return;
  const long total = static_cast<long>(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
  if (total > kMaxCells) return;  // stay as we are: the border cells take what lies outside
  for (int a = 0; a < 3; ++a) {
    origin_[a] = lo[a];
    dims_[a] = hi[a] - lo[a] + 1;
  }
  cells_.assign(static_cast<std::size_t>(total), Cell{});
  freeSpills_.clear();
  for (std::uint32_t i = 0; i < spills_.size(); ++i) {
    spills_[i].clear();  // the lists keep their storage for reuse
    freeSpills_.push_back(i);
  }
  for (std::uint32_t item = 0; item < ranges_.size(); ++item) {
    Range& ir = ranges_[item];
    if (ir.filed && !ir.big) File(item, ir);
  }
}

void SpatialGrid::AddToCell(Cell& cell, std::uint32_t entry) {
  if (cell.count < kInline) {
    cell.items[cell.count++] = entry;
    return;
  }
  if (!cell.spill) {
    if (freeSpills_.empty()) {
      freeSpills_.push_back(static_cast<std::uint32_t>(spills_.size()));
      spills_.emplace_back();
    }
    cell.spill = freeSpills_.back() + 1;
    freeSpills_.pop_back();
  }
  spills_[cell.spill - 1].push_back(entry);
  ++cell.count;
}

void SpatialGrid::RemoveFromCell(Cell& cell, std::uint32_t item) {
  // Take the last item out, then put it where `item` was (unless that was the last one).
  std::uint32_t last;
  if (cell.count > kInline) {
    auto& spill = spills_[cell.spill - 1];
    last = spill.back();
    spill.pop_back();
    if (spill.empty()) {
      freeSpills_.push_back(cell.spill - 1);
      cell.spill = 0;
    }
  } else {
    last = cell.items[cell.count - 1];
  }
  --cell.count;
  if (last >> kFlagBits == item) return;
  const std::uint32_t inl = std::min(cell.count, kInline);
  for (std::uint32_t i = 0; i < inl; ++i) {
    if (cell.items[i] >> kFlagBits == item) {
      cell.items[i] = last;
      return;
    }
  }
  CRUMBLE_ASSERT(cell.spill, "SpatialGrid: an item was not in a cell it was filed in");
  for (std::uint32_t& x : spills_[cell.spill - 1]) {
    if (x >> kFlagBits == item) {
      x = last;
      return;
    }
  }
  CRUMBLE_ASSERT(false, "SpatialGrid: an item was not in a cell it was filed in");
}

void SpatialGrid::Spread(const Range& r) noexcept {
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::clamp(r.lo[a] - origin_[a], 0, dims_[a] - 1);
    hi[a] = std::clamp(r.hi[a] - origin_[a], 0, dims_[a] - 1);
  }
  for (int y = lo[1]; y <= hi[1]; ++y)
    for (int z = lo[2]; z <= hi[2]; ++z) {
      const std::size_t row = Row(y, z);
      for (int x = lo[0]; x <= hi[0]; ++x) {
        Cell& cell = cells_[row + x];
        cell.minY = std::min(cell.minY, r.spreadMinY);
        cell.maxY = std::max(cell.maxY, r.spreadMaxY);
      }
    }
}

void SpatialGrid::File(std::uint32_t item, Range& r) {
  r.spreadMinY = r.minY;
  r.spreadMaxY = r.maxY;
  Spread(r);
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::clamp(r.lo[a] - origin_[a], 0, dims_[a] - 1);
    hi[a] = std::clamp(r.hi[a] - origin_[a], 0, dims_[a] - 1);
  }
  const std::uint32_t base = item << kFlagBits | (r.tag ? kTagged : 0u);
  for (int y = lo[1]; y <= hi[1]; ++y) {
    const std::uint32_t startsY = y == lo[1] ? kStartsY : 0u;
    for (int z = lo[2]; z <= hi[2]; ++z) {
      const std::uint32_t startsYZ = startsY | (z == lo[2] ? kStartsZ : 0u);
      const std::size_t row = Row(y, z);
      for (int x = lo[0]; x <= hi[0]; ++x)
        AddToCell(cells_[row + x], base | startsYZ | (x == lo[0] ? kStartsX : 0u));
    }
  }
}

void SpatialGrid::Unfile(std::uint32_t item, const Range& r) {
  if (r.big) {
    big_.erase(std::find(big_.begin(), big_.end(), item));
    return;
  }
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::clamp(r.lo[a] - origin_[a], 0, dims_[a] - 1);
    hi[a] = std::clamp(r.hi[a] - origin_[a], 0, dims_[a] - 1);
  }
  for (int y = lo[1]; y <= hi[1]; ++y)
    for (int z = lo[2]; z <= hi[2]; ++z) {
      const std::size_t row = Row(y, z);
      for (int x = lo[0]; x <= hi[0]; ++x) RemoveFromCell(cells_[row + x], item);
    }
}

void SpatialGrid::Insert(std::uint32_t item, const Aabb& box, bool tag) {
  CRUMBLE_ASSERT(item < (1u << (32 - kFlagBits)), "SpatialGrid: items are numbered below 2^28");
  if (item >= ranges_.size()) ranges_.resize(item + 1);
  Range& r = ranges_[item];
  CRUMBLE_ASSERT(!r.filed, "SpatialGrid::Insert: the item is already filed; use Update");
  r.tag = tag;
  CellRange(box, r.lo, r.hi);
  r.minY = box.min.y;
  r.maxY = box.max.y;
  const long count =
      static_cast<long>(r.hi[0] - r.lo[0] + 1) * (r.hi[1] - r.lo[1] + 1) * (r.hi[2] - r.lo[2] + 1);
  r.big = count > kMaxCellsPerItem;
  if (r.big) {
    r.filed = true;
    big_.push_back(item);
    return;
  }
  GrowToInclude(r);  // refiles the others; this one is not marked filed yet, so it is filed once, here
  File(item, r);
  r.filed = true;
}

void SpatialGrid::Update(std::uint32_t item, const Aabb& box) {
  CRUMBLE_ASSERT(Contains(item), "SpatialGrid::Update: the item is not filed; use Insert");
  Range& r = ranges_[item];
  int lo[3], hi[3];
  CellRange(box, lo, hi);
  if (!r.big && lo[0] == r.lo[0] && lo[1] == r.lo[1] && lo[2] == r.lo[2] && hi[0] == r.hi[0] &&
      hi[1] == r.hi[1] && hi[2] == r.hi[2]) {
    r.minY = box.min.y;
    r.maxY = box.max.y;
    // The same cells, but the box may reach higher or lower within them than they were widened to.
    if (r.minY < r.spreadMinY || r.maxY > r.spreadMaxY) {
      r.spreadMinY = std::min(r.minY, r.spreadMinY);
      r.spreadMaxY = std::max(r.maxY, r.spreadMaxY);
      Spread(r);
    }
    return;
  }
  Unfile(item, r);
  r.filed = false;
  Insert(item, box, r.tag);
}

void SpatialGrid::SetTag(std::uint32_t item, bool tag) {
  if (!Contains(item) || ranges_[item].tag == tag) return;
  Range& r = ranges_[item];
  r.tag = tag;
  if (r.big) return;
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::clamp(r.lo[a] - origin_[a], 0, dims_[a] - 1);
    hi[a] = std::clamp(r.hi[a] - origin_[a], 0, dims_[a] - 1);
  }
  auto retag = [&](std::uint32_t& entry) {
    if (entry >> kFlagBits != item) return false;
    entry ^= kTagged;
    return true;
  };
  for (int y = lo[1]; y <= hi[1]; ++y)
    for (int z = lo[2]; z <= hi[2]; ++z) {
      const std::size_t row = Row(y, z);
      for (int x = lo[0]; x <= hi[0]; ++x) {
        Cell& cell = cells_[row + x];
        bool done = false;
        for (std::uint32_t i = 0; i < std::min(cell.count, kInline) && !done; ++i)
          done = retag(cell.items[i]);
        if (!done && cell.spill)
          for (std::uint32_t& entry : spills_[cell.spill - 1])
            if (retag(entry)) break;
      }
    }
}

void SpatialGrid::Remove(std::uint32_t item) {
  if (!Contains(item)) return;
  Range& r = ranges_[item];
  Unfile(item, r);
  r = Range{};
}

std::uint64_t SpatialGrid::VisitOrder(std::uint32_t item, const Aabb& box) const noexcept {
  const Range& r = ranges_[item];
  if (r.big) return static_cast<std::uint64_t>(std::find(big_.begin(), big_.end(), item) - big_.begin());
  // A query reports an item in the first cell both share, the corner where both ranges begin, and
  // within a cell in the order the cell holds its entries; the always-visited list comes before all.
  int lo[3], hi[3];
  CellRange(box, lo, hi);
  int at[3];
  for (int a = 0; a < 3; ++a)
    at[a] = std::max(std::clamp(lo[a] - origin_[a], 0, dims_[a] - 1),
                     std::clamp(r.lo[a] - origin_[a], 0, dims_[a] - 1));
  const std::size_t index = Row(at[1], at[2]) + static_cast<std::size_t>(at[0]);
  const Cell& cell = cells_[index];
  std::uint32_t position = 0;
  const std::uint32_t inl = std::min(cell.count, kInline);
  while (position < inl && cell.items[position] >> kFlagBits != item) ++position;
  if (position == inl && cell.spill) {
    const auto& spill = spills_[cell.spill - 1];
    position += static_cast<std::uint32_t>(
        std::find_if(spill.begin(), spill.end(), [item](std::uint32_t e) { return e >> kFlagBits == item; }) -
        spill.begin());
  }
  return (static_cast<std::uint64_t>(index) + 1) << 32 | position;
}

}  // namespace crumble
