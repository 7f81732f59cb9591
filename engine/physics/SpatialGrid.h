#pragma once
// A uniform hash grid over the ground plane (x, z) for finding which boxes a box may overlap.
// Built from scratch whenever the boxes move (once per physics step): counting the entries per
// bucket and then filling one flat array costs less than keeping a tree balanced, and a query
// reads a few buckets instead of walking one. Cells hash into a table sized by the cells in use,
// so an object parked far away costs nothing; boxes that would cover too many cells (the ground,
// a long wall) sit on a short list every query checks. Entries are kept apart by group (a
// physics layer), so a query never reads the groups its mask leaves out.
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
  }
  // Returns the entry's index; queries report indices. `group` is a bit set a query's mask picks
  // entries by.
  uint32_t Add(const Box& b, uint32_t group = ~0u) {
    boxes_.push_back(b);
    groups_.push_back(group);
    return uint32_t(boxes_.size() - 1);
  }
  size_t size() const { return boxes_.size(); }

  // Sorts the entries into buckets; call after the last Add and before any query.
  void Build(float cellSize) {
    cell_ = std::max(cellSize, 1e-3f);
    inv_ = 1.f / cell_;
    hit_.assign((boxes_.size() + 63) / 64, 0);
    for (Table& t : tables_) t.used = false;
    range_.resize(boxes_.size());
    tableOf_.resize(boxes_.size());
    for (size_t i = 0; i < boxes_.size(); ++i) {
      Table& t = TableFor(groups_[i]);
      tableOf_[i] = uint32_t(&t - tables_.data());
      Range& r = range_[i];
      r = RangeOf(boxes_[i]);
      if (!r.ok || (r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > kWideCells) {
        r.ok = false;
        t.wide.push_back({boxes_[i], uint32_t(i)});
        continue;
      }
      t.cells += size_t((r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1));
    }
    for (Table& t : tables_) {
      if (!t.used) continue;
      // About two buckets per occupied cell, so a bucket rarely holds another cell's entries.
      const size_t buckets = std::bit_ceil(std::max<size_t>(16, t.cells * 2));
      t.mask = uint32_t(buckets - 1);
      t.start.assign(buckets + 1, 0);
    }
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const Range& r = range_[i];
      if (!r.ok) continue;
      Table& t = tables_[tableOf_[i]];
      for (int64_t z = r.z0; z <= r.z1; ++z)
        for (int64_t x = r.x0; x <= r.x1; ++x) ++t.start[Bucket(t, x, z) + 1];
    }
    for (Table& t : tables_) {
      if (!t.used) continue;
      for (size_t b = 1; b < t.start.size(); ++b) t.start[b] += t.start[b - 1];
      t.entries.resize(t.start.back());
      t.fill.assign(t.start.begin(), t.start.end() - 1);
    }
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const Range& r = range_[i];
      if (!r.ok) continue;
      Table& t = tables_[tableOf_[i]];
      for (int64_t z = r.z0; z <= r.z1; ++z)
        for (int64_t x = r.x0; x <= r.x1; ++x) t.entries[t.fill[Bucket(t, x, z)]++] = {boxes_[i], uint32_t(i)};
    }
  }

  // Indices of every entry in a group of `mask` whose box overlaps `q` (touching counts),
  // ascending, into `out`: the order is the order of Add, whatever the cells.
  void Query(const Box& q, uint32_t mask, std::vector<uint32_t>& out) {
    out.clear();
    size_t lo = hit_.size(), hi = 0;
    auto visit = [&](const Entry& e) {
      if ((hit_[e.index >> 6] >> (e.index & 63) & 1) || !Overlaps(e.box, q)) return;
      const size_t w = e.index >> 6;
      hit_[w] |= uint64_t(1) << (e.index & 63);
      lo = std::min(lo, w);
      hi = std::max(hi, w + 1);
    };
    const Range r = RangeOf(q);
    for (const Table& t : tables_) {
      if (!t.used || !(t.group & mask)) continue;
      for (const Entry& e : t.wide) visit(e);
      if (!r.ok || (r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > int64_t(t.mask) + 1) {
        for (const Entry& e : t.entries) visit(e);  // as big as the table: read it all once
        continue;
      }
      for (int64_t z = r.z0; z <= r.z1; ++z)
        for (int64_t x = r.x0; x <= r.x1; ++x) {
          const uint32_t b = Bucket(t, x, z);
          for (uint32_t k = t.start[b]; k < t.start[b + 1]; ++k) visit(t.entries[k]);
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
  static constexpr int64_t kWideCells = 64;
  static constexpr float kFar = 1e12f;  // beyond this a coordinate is no cell

  struct Entry {
    Box box;
    uint32_t index;
  };
  struct Range {
    int64_t x0, x1, z0, z1;
    bool ok;
  };
  // The entries of one group; kept across builds for their capacity.
  struct Table {
    uint32_t group = 0, mask = 0;
    bool used = false;
    size_t cells = 0;
    std::vector<uint32_t> start, fill;
    std::vector<Entry> entries, wide;
  };
  Table& TableFor(uint32_t group) {
    for (Table& t : tables_)
      if (t.group == group) {
        if (!t.used) Reset(t);
        return t;
      }
    tables_.emplace_back();
    tables_.back().group = group;
    Reset(tables_.back());
    return tables_.back();
  }
  static void Reset(Table& t) {
    t.used = true;
    t.cells = 0;
    t.entries.clear();
    t.wide.clear();
  }
  Range RangeOf(const Box& b) const {
    auto cell = [&](float v, int64_t& c) {
      float f = std::floor(v * inv_);
      if (!(std::abs(f) < kFar)) return false;  // NaN or out of reach
      c = int64_t(f);
      return true;
    };
    Range r{};
    r.ok = cell(b.min[0], r.x0) && cell(b.max[0], r.x1) && cell(b.min[2], r.z0) && cell(b.max[2], r.z1) &&
           r.x0 <= r.x1 && r.z0 <= r.z1;
    return r;
  }
  static uint32_t Bucket(const Table& t, int64_t x, int64_t z) {
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull ^ uint64_t(z) * 0xC2B2AE3D27D4EB4Full;
    return uint32_t(h ^ (h >> 32)) & t.mask;
  }

  std::vector<Box> boxes_;
  std::vector<uint32_t> groups_, tableOf_;
  std::vector<Range> range_;
  std::vector<Table> tables_;
  std::vector<uint64_t> hit_;
  float cell_ = 4, inv_ = 0.25f;
};

}  // namespace engine::physics_detail
