#pragma once
// A uniform grid over the ground plane (x, z) for finding which boxes a box may overlap. Built
// from scratch whenever the boxes move (once per physics step): counting the entries per cell and
// then filling one flat array costs less than keeping a tree balanced, and a query reads a few
// cells instead of walking one. Boxes that would cover too many cells (the ground, a long wall)
// sit on a short list every query checks.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class SpatialGrid {
 public:
  struct Box {
    float min[3], max[3];
  };

  void Clear() {
    boxes_.clear();
    groups_.clear();
    wide_.clear();
  }
  // Returns the entry's index; queries report indices. `group` is a bit set a query's mask picks
  // entries by (a physics layer, say), so a query skips what it never wants before any test.
  uint32_t Add(const Box& b, uint32_t group = ~0u) {
    boxes_.push_back(b);
    groups_.push_back(group);
    return uint32_t(boxes_.size() - 1);
  }
  size_t size() const { return boxes_.size(); }
  const Box& box(uint32_t i) const { return boxes_[i]; }

  // Sorts the entries into cells; call after the last Add and before any query.
  void Build(float cellSize) {
    cell_ = std::max(cellSize, 1e-3f);
    wide_.clear();
    cellStart_.assign(1, 0);
    nx_ = nz_ = 0;
    hit_.assign((boxes_.size() + 63) / 64, 0);
    entries_.clear();
    if (boxes_.empty()) return;
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    std::vector<uint8_t>& isWide = isWide_;
    isWide.assign(boxes_.size(), 0);
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const Box& b = boxes_[i];
      const float wx = b.max[0] - b.min[0], wz = b.max[2] - b.min[2];
      if (!(wx <= kWideCells * cell_) || !(wz <= kWideCells * cell_)) {  // NaN goes wide too
        isWide[i] = 1;
        wide_.push_back({boxes_[i], uint32_t(i), groups_[i]});
        continue;
      }
      lo[0] = std::min(lo[0], b.min[0]);
      lo[1] = std::min(lo[1], b.min[2]);
      hi[0] = std::max(hi[0], b.max[0]);
      hi[1] = std::max(hi[1], b.max[2]);
    }
    if (wide_.size() == boxes_.size()) return;
    // Keep the table small when the entries are spread far apart: coarser cells, same answers.
    while ((hi[0] - lo[0]) / cell_ > kMaxDim || (hi[1] - lo[1]) / cell_ > kMaxDim) cell_ *= 2;
    ox_ = lo[0];
    oz_ = lo[1];
    nx_ = int(std::floor((hi[0] - lo[0]) / cell_)) + 1;
    nz_ = int(std::floor((hi[1] - lo[1]) / cell_)) + 1;
    cellStart_.assign(size_t(nx_) * size_t(nz_) + 1, 0);
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (isWide[i]) continue;
      int x0, x1, z0, z1;
      Range(boxes_[i], x0, x1, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) ++cellStart_[size_t(z) * nx_ + x + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    entries_.resize(cellStart_.back());
    std::vector<uint32_t>& fill = fill_;
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (isWide[i]) continue;
      int x0, x1, z0, z1;
      Range(boxes_[i], x0, x1, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) entries_[fill[size_t(z) * nx_ + x]++] = {boxes_[i], uint32_t(i), groups_[i]};
    }
  }

  // Indices of every entry in a group of `mask` whose box overlaps `q` (touching counts),
  // ascending, into `out`: the order is the order of Add, whatever the cells.
  void Query(const Box& q, uint32_t mask, std::vector<uint32_t>& out) {
    out.clear();
    size_t lo = hit_.size(), hi = 0;
    auto visit = [&](const Entry& e) {
      if (!(e.group & mask) || (hit_[e.index >> 6] >> (e.index & 63) & 1) || !Overlaps(e.box, q)) return;
      const size_t w = e.index >> 6;
      hit_[w] |= uint64_t(1) << (e.index & 63);
      lo = std::min(lo, w);
      hi = std::max(hi, w + 1);
    };
    for (const Entry& e : wide_) visit(e);
    if (nx_ > 0) {
      int x0, x1, z0, z1;
      Range(q, x0, x1, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          const size_t c = size_t(z) * nx_ + x;
          for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) visit(entries_[k]);
        }
    }
    // The marks, read in index order and cleared on the way, give the sorted answer.
    for (size_t w = lo; w < hi; ++w) {
      for (uint64_t bits = hit_[w]; bits; bits &= bits - 1) out.push_back(uint32_t(w * 64 + std::countr_zero(bits)));
      hit_[w] = 0;
    }
  }

  static bool Overlaps(const Box& a, const Box& b) {
    return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1] &&
           a.min[2] <= b.max[2] && b.min[2] <= a.max[2];
  }

 private:
  static constexpr float kWideCells = 16;
  static constexpr float kMaxDim = 256;

  int Cell(float v, float origin, int n) const {
    float f = std::floor((v - origin) / cell_);
    if (!(f >= 0)) return 0;  // below the grid, or NaN
    return f >= float(n - 1) ? n - 1 : int(f);
  }
  void Range(const Box& b, int& x0, int& x1, int& z0, int& z1) const {
    x0 = Cell(b.min[0], ox_, nx_);
    x1 = Cell(b.max[0], ox_, nx_);
    z0 = Cell(b.min[2], oz_, nz_);
    z1 = Cell(b.max[2], oz_, nz_);
    if (x1 < x0) x1 = x0;
    if (z1 < z0) z1 = z0;
  }

  struct Entry {
    Box box;
    uint32_t index, group;
  };
  std::vector<Box> boxes_;
  std::vector<uint32_t> groups_, cellStart_;
  std::vector<Entry> wide_, entries_;
  std::vector<uint64_t> hit_;
  std::vector<uint8_t> isWide_;  // scratch of Build, kept for its capacity
  std::vector<uint32_t> fill_;
  float cell_ = 4, ox_ = 0, oz_ = 0;
  int nx_ = 0, nz_ = 0;
};

}  // namespace engine::physics_detail
