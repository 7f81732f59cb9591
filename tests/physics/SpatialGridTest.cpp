/*
 * Checks the grid against brute force: random, very wide, distant and zero-size boxes are added,
 * and every query must return the indices an overlap test over all boxes finds, in the same order.
 * A second test covers a grid with no boxes and one holding just a wide box. Both go through Add,
 * then Build, then Query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/physics/SpatialGrid.h"

using engine::physics_detail::SpatialGrid;

namespace {

SpatialGrid::Box Around(float x, float y, float z, float hx, float hy, float hz) {
  return {{x - hx, y - hy, z - hz}, {x + hx, y + hy, z + hz}};
}

// Whatever the cells, a query answers exactly what testing every box would, in the order added.
TEST(SpatialGridTest, QueriesMatchTestingEveryBoxForSmallWideFarAndMaskedEntries) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-60, 60), half(0.05f, 8), tall(0.1f, 3);
  for (int round = 0; round < 4; ++round) {
    SpatialGrid grid;
    std::vector<SpatialGrid::Box> boxes;
    std::vector<uint32_t> groups;
    // The vectors grow in step with the grid, so a box's position in them is the index a query
    // should return for it.
    auto add = [&](const SpatialGrid::Box& b, uint32_t g) {
      boxes.push_back(b);
      groups.push_back(g);
      grid.Add(b, g);
    };
    for (int i = 0; i < 300; ++i) add(Around(pos(rng), pos(rng) * 0.05f, pos(rng), half(rng), tall(rng), half(rng)), 1u << (i % 5));
    add(Around(0, -0.5f, 0, 200, 0.5f, 200), 1u << 1);      // a ground wider than many cells
    add(Around(3000, 0, -3000, 1, 1, 1), 1u << 2);          // far away: costs the others nothing
    add(Around(-20, 0, 10, 0.f, 0.f, 0.f), 1u << 3);        // a point
    grid.Build(round == 3 ? 0.5f : 4.f);
    std::vector<uint32_t> got;
    for (int q = 0; q < 200; ++q) {
      SpatialGrid::Box box = q == 0   ? Around(3000, 0, -3000, 0.5f, 0.5f, 0.5f)
                             : q == 1 ? Around(0, 0, 0, 900, 50, 900)  // more cells than the table has
                                      : Around(pos(rng), pos(rng) * 0.05f, pos(rng), half(rng), tall(rng), half(rng));
      // Every third query accepts all groups. The others take group q % 5 plus the ground's group
      // 1, so q = 4 gives bits 4 and 1, a mask of 18.
      const uint32_t mask = q % 3 == 0 ? ~0u : (1u << (q % 5)) | (1u << 1);
      grid.Query(box, mask, got);
      std::vector<uint32_t> want;
      for (uint32_t i = 0; i < boxes.size(); ++i)
        if ((groups[i] & mask) && SpatialGrid::Overlaps(boxes[i], box)) want.push_back(i);
      ASSERT_EQ(got, want) << "round " << round << " query " << q;
    }
  }
}

TEST(SpatialGridTest, EmptyOrAllWideGridsAnswer) {
  SpatialGrid grid;
  // Starts with leftover values, so an empty result proves that Query clears its output.
  std::vector<uint32_t> got{1, 2};
  grid.Build(4);
  grid.Query(Around(0, 0, 0, 1, 1, 1), ~0u, got);
  EXPECT_TRUE(got.empty());
  grid.Add(Around(0, 0, 0, 500, 1, 500));
  grid.Build(4);
  grid.Query(Around(10, 0, 10, 1, 1, 1), ~0u, got);
  EXPECT_EQ(got, std::vector<uint32_t>{0});
  grid.Query(Around(10, 5, 10, 1, 1, 1), ~0u, got);
  EXPECT_TRUE(got.empty()) << "above it";
}

}  // namespace
